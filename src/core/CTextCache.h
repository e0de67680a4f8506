#ifndef CTEXTCACHE_H
#define CTEXTCACHE_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <deque>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Rendered texts kept between frames, so that a redraw draws what an earlier
// frame rendered instead of laying the same texts out again.
//
// A text is keyed by its bytes, its colour, its font and the part of it that
// its caller shows. It is kept as runs of its glyph pixels, row by row, and
// drawn by filling those runs with its colour mapped on the destination's
// format, so drawing it costs little more than writing its glyph pixels.
// The least recently used texts go first once the cache holds more than a
// fixed number of texts or bytes.
//
// Texts are laid out from SDL_ttf's own glyphs, each loaded from the font
// once, exactly as SDL_ttf lays them out when it renders a whole text: what
// is drawn is what rendering the text with SDL_utils::renderText and
// blitting it would draw. A text shown from its start is laid out only up to
// a little past the room it has.
class CTextCache
{
public:
    // Which part of a text the caller shows.
    enum T_SHOW
    {
        // The whole text.
        T_SHOW_ALL = 0,
        // Its leftmost columns, as many as the room given.
        T_SHOW_START,
        // Its rightmost columns; a text too wide for one surface is cut from
        // the front before rendering.
        T_SHOW_END
    };

    // Glyph pixels on one row of a text, from x to x + length - 1.
    struct T_RUN
    {
        Uint16 x;
        Uint16 length;
    };

    // A rendered text.
    struct T_IMAGE
    {
        int w;
        int h;
        SDL_Color color;
        // Runs of row r: runs[rows[r]] to runs[rows[r + 1] - 1], left to right.
        std::vector<Uint32> rows;
        std::vector<T_RUN> runs;
        // With the cache off: the text as SDL_ttf renders it, drawn by SDL.
        SDL_Surface* surface;
    };

    static CTextCache* instance();

    // The text rendered in the font and colour: an image whose columns from
    // 0 to room - 1 (T_SHOW_START), or whose rightmost columns (T_SHOW_END),
    // or all of whose columns (T_SHOW_ALL) are those of the whole text
    // rendered by SDL_utils::renderText. Null for an empty text or when
    // SDL_ttf cannot render it. The image belongs to the cache and stays
    // valid until the next call.
    const T_IMAGE* get(TTF_Font* font, const std::string& text, const SDL_Color& color,
                       const T_SHOW show = T_SHOW_ALL, const int room = 0);

    // Draws an image as SDL_BlitSurface blits a surface: the clip rectangle
    // of it (all of it when clip is null) with its top-left corner at
    // (x, y), within the destination's clip rectangle.
    static void draw(const T_IMAGE* image, const Sint16 x, const Sint16 y, SDL_Surface* destination,
                     const SDL_Rect* clip = NULL);

    // Frees every kept text and glyph; needed before their font is closed.
    void clear();

    // Without the cache every call renders its text anew, whole, with
    // SDL_utils::renderText, and draw blits it with SDL; for comparing the
    // two.
    void setEnabled(const bool enabled);
    bool isEnabled() const;

    // Texts and bytes kept now.
    std::size_t getNbTexts() const;
    std::size_t getNbBytes() const;

    // Bounds of what is kept.
    static constexpr std::size_t kMaxTexts = 256;
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

private:
    CTextCache();
    ~CTextCache();
    CTextCache(const CTextCache&);
    CTextCache& operator=(const CTextCache&);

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
    };

    struct T_ENTRY
    {
        std::string key;
        T_IMAGE image;
        std::size_t bytes;
    };
    typedef std::list<T_ENTRY> T_ENTRIES;

    // The glyph of a character of m_glyphFont, loaded once; null when
    // SDL_ttf cannot load it.
    const T_GLYPH* glyph(TTF_Font* font, const Uint16 code);
    // Forgets the glyphs and kernings kept.
    void clearGlyphs();
    // Kerning between two glyphs of m_glyphFont, looked up once per pair.
    int kerningOf(TTF_Font* font, const int previous, const int index);
    // Lays the text out into image; with a room above 0 it stops before the
    // first glyph that starts past the room and its margin. False when
    // SDL_ttf would render nothing: a glyph it cannot load, a text of no
    // width or one too wide for a surface.
    bool layout(TTF_Font* font, const std::string& text, const int room, T_IMAGE& image);
    // The part of the text that the caller shows, laid out into image.
    bool render(TTF_Font* font, const std::string& text, const T_SHOW show, const int room,
                T_IMAGE& image);
    // Drops the least recently used texts until the bounds hold, keeping the
    // most recent one in any case.
    void evict();
    void freeUncached();

    bool m_enabled;
    // Most recently used first.
    T_ENTRIES m_entries;
    // Keyed by the key of each entry, which stays where it is in its list.
    std::unordered_map<std::string_view, T_ENTRIES::iterator> m_index;
    std::size_t m_nbBytes;
    // The key being looked up, kept to reuse its memory.
    std::string m_key;
    // With the cache off: the image handed out last, freed at the next call.
    T_IMAGE m_uncached;
    // Glyphs of m_glyphFont, by character.
    TTF_Font* m_glyphFont;
    // Kept in a deque, whose elements stay where they are as it grows; found
    // through m_lowGlyphs (their number plus one, 0 for none) for the first
    // 256 characters and through m_highGlyphs for the others.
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
    // Work space of layout: the glyphs of a text, the kerning before each,
    // and its 8-bit pixels.
    std::vector<const T_GLYPH*> m_line;
    std::vector<int> m_kerning;
    std::vector<Uint8> m_canvas;
};

#endif
