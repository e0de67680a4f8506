#ifndef CFONTSET_H
#define CFONTSET_H

#include <SDL.h>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#ifdef COMMANDER_HARFBUZZ
#include <hb.h>
#endif

// The fonts that texts are drawn with, first the main font, then fallbacks
// for the characters it lacks, each read by FreeType directly (SDL_ttf 2.0
// knows only 16-bit characters and no glyph indices).
//
// A font is opened only when a text first asks for it: a card of Latin
// names never opens any of them. Glyphs are loaded and rendered without
// smoothing, hinted for a monochrome screen, exactly as SDL_ttf loads those
// of the main font, and kept once rendered.
class CFontSet
{
public:
    // A font file and its size in points (pixels per em: at 72 dots per
    // inch, as SDL_ttf sets them).
    struct T_FONT
    {
        std::string path;
        int size;
    };

    // A rendered glyph: its pixels (0 or 1, rows of width bytes) have their
    // top-left corner left columns right of the pen and top rows above the
    // baseline; the pen then moves advance columns on. Its columns from
    // inkFrom to inkTo - 1 have pixels set (none when they are equal).
    struct T_BITMAP
    {
        int left;
        int top;
        int width;
        int rows;
        int advance;
        int inkFrom;
        int inkTo;
        std::size_t pixels;
    };

    explicit CFontSet(const std::vector<T_FONT>& fonts);
    ~CFontSet();

    std::size_t getNbFonts() const;
    const T_FONT& getFont(const std::size_t font) const;
    // Whether a font has been opened (or tried).
    bool isOpen(const std::size_t font) const;
    // The font's face, opened on first use; null when it cannot be opened.
    FT_Face face(const std::size_t font);
#ifdef COMMANDER_HARFBUZZ
    // The font for HarfBuzz, made on first use; null when the face is.
    hb_font_t* shaper(const std::size_t font);
#endif

    // Whether the font has a glyph for the character.
    bool hasGlyph(const std::size_t font, const Uint32 code);
    // The first font that has the character; the main font (0) when none
    // has it, which then draws its missing-glyph box. Looked up once per
    // character: asking a font that lacks it opens that font, and a text in
    // a script of the last fallback asks every font before it.
    std::size_t fontFor(const Uint32 code);

    // The glyph of an index of a font, rendered once; null when FreeType
    // cannot load it.
    const T_BITMAP* bitmap(const std::size_t font, const Uint32 index);
    const Uint8* pixels(const T_BITMAP& bitmap) const;
    // Forgets the rendered glyphs once there are many; no bitmap handed out
    // may be in use.
    void trimBitmaps();

    // Closes every font opened; they open again when asked for.
    void close();

    // Load flags of every glyph: hinted for a monochrome screen.
    static const FT_Int32 kLoadFlags;

private:
    CFontSet(const CFontSet&);
    CFontSet& operator=(const CFontSet&);

    struct T_SLOT
    {
        T_FONT font;
        bool tried;
        FT_Face face;
#ifdef COMMANDER_HARFBUZZ
        hb_font_t* shaper;
#endif
    };

    FT_Library m_library;
    bool m_libraryTried;
    std::vector<T_SLOT> m_slots;
    // The font chosen for each character asked for.
    std::unordered_map<Uint32, std::size_t> m_chosen;
    // Rendered glyphs by font (high 8 bits) and glyph index.
    // Kept in a deque, whose elements stay where they are as it grows.
    std::unordered_map<Uint64, std::size_t> m_index;
    std::deque<T_BITMAP> m_bitmaps;
    std::vector<Uint8> m_pixels;
};

#endif
