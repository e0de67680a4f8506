#ifndef CTTFFONT_H
#define CTTFFONT_H

#include <SDL.h>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// A scalable font at one size, read by FreeType from an SDL stream, with
// the metrics and glyphs of SDL_ttf 2.0: the device program draws with it
// in place of SDL_ttf (TtfText_utils lays texts out), and must give the
// same pixels as the desktop program.
//
// - Sizes are in points at 72 dots per inch, so pixels per em.
// - Font metrics come from the face's scaled design metrics: the ascent and
//   the descent rounded up to whole pixels, the height from the descent to
//   the ascent plus the baseline row, the line skip rounded up.
// - A glyph is loaded with FreeType's default flags and the hinting set;
//   its metrics are those of the loaded (hinted) outline: the left side and
//   the top rounded down to whole pixels, the width, the height and the
//   advance rounded up (the right side is the left one plus the width, the
//   bottom the top minus the height); its pixels are rendered without
//   smoothing, one byte (0 or 1) per pixel, rows as wide as FreeType's rows
//   of bits.
// - Glyphs of the first 256 characters are kept; one more is kept for all
//   others, so that a glyph is loaded from the font in the same order as
//   SDL_ttf loads it (TrueType hinting programs may keep state between
//   glyphs).
class CTtfFont
{
public:
    // Hinting, numbered as SDL_ttf numbers it.
    enum T_HINTING
    {
        T_HINTING_NORMAL = 0,
        T_HINTING_LIGHT = 1,
        T_HINTING_MONO = 2,
        T_HINTING_NONE = 3
    };

    // A glyph: its box around the pen on the baseline (x from minx to maxx,
    // y up from miny to maxy), its rows' offset below the top of a text
    // line, its advance, and its index in the font (0 when the font lacks
    // it). Its pixels, when rendered, are rows of pitch bytes of which width
    // are the glyph's.
    struct T_GLYPH
    {
        int minx;
        int maxx;
        int miny;
        int maxy;
        int yoffset;
        int advance;
        FT_UInt index;
        int width;
        int rows;
        int pitch;
        std::vector<Uint8> pixels;
    };

    // Opens the font from the stream (closed with the font when
    // closeStream is set, and on failure). Null with SDL's error set when
    // it cannot be read or has no outlines.
    static CTtfFont* open(FT_Library library, SDL_RWops* stream, const bool closeStream,
                          const int points);
    ~CTtfFont();

    int ascent() const;
    int descent() const;
    int height() const;
    int lineSkip() const;
    // Kerning between glyphs the font provides, on unless turned off.
    bool kerning() const;
    void setKerning(const bool kerning);

    T_HINTING hinting() const;
    // Forgets the glyphs kept when the hinting changes.
    void setHinting(const T_HINTING hinting);

    // The font's glyph index of a character; 0 when it lacks it.
    FT_UInt glyphIndex(const Uint16 code) const;
    // Kerning between two glyph indices, in whole pixels (rounded down).
    int kerningSize(const FT_UInt previous, const FT_UInt index) const;

    // The glyph of a character, its metrics and, when asked, its pixels.
    // Null with SDL's error set when FreeType cannot load or render it.
    // Valid until the next call.
    const T_GLYPH* glyph(const Uint16 code, const bool pixels);

private:
    CTtfFont(FT_Face face, FT_StreamRec* ftStream, SDL_RWops* stream, const bool closeStream);
    CTtfFont(const CTtfFont&);
    CTtfFont& operator=(const CTtfFont&);

    // A kept glyph and what of it has been loaded.
    struct T_SLOT
    {
        Uint16 code;
        bool hasIndex;
        bool hasMetrics;
        bool hasPixels;
        T_GLYPH glyph;
    };

    // Loads what is missing of a glyph from the font.
    bool load(T_SLOT& slot, const bool pixels);
    void keepMetrics(T_GLYPH& glyph) const;
    // Copies FreeType's bitmap as one byte per pixel.
    static void keepPixels(const FT_Bitmap& bitmap, T_GLYPH& glyph);
    void forgetGlyphs();

    FT_Face m_face;
    SDL_RWops* m_stream;
    bool m_closeStream;
    // FreeType reads the font through this record (its address must stay).
    FT_StreamRec* m_ftStream;
    int m_ascent;
    int m_descent;
    int m_height;
    int m_lineSkip;
    bool m_kerning;
    T_HINTING m_hinting;
    // Glyphs of the first 256 characters, and the last of the others.
    std::vector<T_SLOT> m_low;
    T_SLOT m_other;
};

#endif
