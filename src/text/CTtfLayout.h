#ifndef CTTFLAYOUT_H
#define CTTFLAYOUT_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "TextImage_utils.h"

// The layout of a text that its main font covers, exactly as SDL_ttf lays
// it out when it renders the whole text: what it gives is what rendering
// the text with Ttf_utils::renderText and blitting it would draw. Glyphs
// are SDL_ttf's own, each loaded from the font once, and kernings are
// looked up once per pair.
//
// SDL_ttf renders a text in two passes over its characters, decoded as
// Ttf_utils::decodeChar decodes them up to a zero byte or a character
// decoded as zero, byte-order marks skipped. Kerning between two glyphs
// that the font provides moves the pen in both.
// - Size: the pen x starts at 0; each glyph widens the bounds to x + minx
//   on the left and to x + the larger of maxx and advance on the right; the
//   width is right - left, the height the font's.
// - Pixels: on an 8-bit surface of that size (rows of the width rounded up
//   to 4 bytes), the pen starts at 0, moved right by -minx of the first
//   glyph when that is negative; each glyph's rows go yoffset rows down
//   (rows outside the surface skipped), its pixels ORed in from column
//   pen + minx on, at most maxx - minx of them.
class CTtfLayout
{
public:
    CTtfLayout();

    // Lays the text out into image; with a room above 0 it stops before the
    // first glyph that starts past the room and a margin, since those after
    // it change none of the columns shown. False when SDL_ttf would render
    // nothing (a glyph it cannot load, a text of no width or one too wide
    // for a surface), and when the font has fallback fonts and the text a
    // character that needs them: needsFallback() tells.
    bool layout(TTF_Font* font, const std::string& text, const int room, const bool fallbacks,
                TextImage_utils::T_IMAGE& image);
    // The last layout stopped at a character that needs the fallback fonts.
    bool needsFallback() const;

    // Forgets the glyphs and kernings kept; needed before their font closes.
    void clear();

private:
    CTtfLayout(const CTtfLayout&);
    CTtfLayout& operator=(const CTtfLayout&);

    // A glyph as SDL_ttf keeps it: its metrics and its pixels (0 or 1, rows
    // of width bytes, from m_glyphPixels[pixels] on) placed yoffset rows
    // below the top of a text.
    struct T_GLYPH
    {
        bool valid;
        int minx;
        int maxx;
        int advance;
        int index;
        int yoffset;
        int width;
        int rows;
        std::size_t pixels;
        // The character takes the layout with fallback fonts.
        bool fallback;
    };

    // The glyph of a character of m_glyphFont, loaded once; null when
    // SDL_ttf cannot load it.
    const T_GLYPH* glyph(TTF_Font* font, const Uint16 code);
    // Copies the pixels of a glyph rendered by SDL_ttf.
    void keepPixels(SDL_Surface* pixels, T_GLYPH& glyph);
    // Kerning between two glyphs of m_glyphFont, looked up once per pair.
    int kerningOf(TTF_Font* font, const int previous, const int index);
    // The glyphs of the text and the kerning before each, into m_line and
    // m_kerning, with the pen's course and the first glyph's shift.
    bool collect(TTF_Font* font, const std::string& text, const int room, const bool fallbacks,
                 int& pen, int& shift);
    // The size and pixels of the glyphs collected.
    bool paint(TTF_Font* font, TextImage_utils::T_IMAGE& image);

    // Glyphs of m_glyphFont, by character, kept in a deque, whose elements
    // stay where they are as it grows; found through m_lowGlyphs (their
    // number plus one, 0 for none) for the first 256 characters and through
    // m_highGlyphs for the others.
    TTF_Font* m_glyphFont;
    std::deque<T_GLYPH> m_glyphs;
    Uint16 m_lowGlyphs[256];
    std::unordered_map<Uint16, std::size_t> m_highGlyphs;
    // The pixels of all the glyphs kept.
    std::vector<Uint8> m_glyphPixels;
    // Kerning by pair of glyph indices (the previous one in the high 16
    // bits), in open addressing: a pair of 0 is a free slot.
    struct T_KERNING
    {
        Uint32 pair;
        int kern;
    };
    std::vector<T_KERNING> m_kernings;
    std::size_t m_nbKernings;
    // Work space: the glyphs of a text, the kerning before each, and its
    // 8-bit pixels.
    std::vector<const T_GLYPH*> m_line;
    std::vector<int> m_kerning;
    std::vector<Uint8> m_canvas;
    bool m_needsFallback;
};

#endif
