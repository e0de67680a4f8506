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

class CFontSet;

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
//
// A text with a character that the main font lacks, one written right to
// left or one past U+FFFF is laid out in full instead, when the main font
// has a set of fallback fonts (setFontSet): each character is drawn from
// the first font of the set that has it, the text is put in visual order
// by the Unicode bidirectional algorithm with a left-to-right base
// direction, each run of one font, direction and script is shaped (Arabic
// joining, the marks of Thai and Devanagari), and every glyph sits on the
// main font's baseline. Such a text is cut to its room on whole clusters:
// a character with its marks is drawn whole or not at all.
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
        // Its rightmost columns, as many as the room given (all of them with
        // a room of 0); a text too wide for one surface is cut from the
        // front before rendering.
        T_SHOW_END,
        // The columns from first to first + room - 1.
        T_SHOW_WINDOW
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
        // Column of the pen's start, and how far the pen moves over the
        // whole text: a text that follows it starts at origin + advance.
        int origin;
        int advance;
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
                       const T_SHOW show = T_SHOW_ALL, const int room = 0, const int first = 0);

    // The fallback fonts of a main font, the first of them the main font
    // itself read by FreeType; null for none. Not owned.
    void setFontSet(TTF_Font* font, CFontSet* fonts);

    // A glyph of a text laid out with fallback fonts.
    struct T_PLACED
    {
        // The font of the set (0: the main font) and the glyph's index in
        // it (0: its missing-glyph box).
        std::size_t font;
        Uint32 index;
        // The character it was shaped from: its position among the text's
        // characters; marks and joined letters share their cluster's.
        std::size_t cluster;
        // Pen position and move, in pixels; y upward.
        int x;
        int y;
        int advance;
    };

    // The glyphs of a text laid out with fallback fonts, in visual order from
    // left to right; false when the main font lays the text out alone
    // (every character is its own, left to right) or has no fallback fonts.
    bool placedGlyphs(TTF_Font* font, const std::string& text, std::vector<T_PLACED>& glyphs);

    // Whether a character read as SDL_ttf reads it (the bytes it takes from
    // at, its code cut to 16 bits, whether the main font has a glyph for
    // it) makes the text it is in take the layout with fallback fonts.
    static bool needsFallback(const char* at, const std::size_t size, const Uint16 code,
                              const bool provided);

    // Draws an image as SDL_BlitSurface blits a surface: the clip rectangle
    // of it (all of it when clip is null) with its top-left corner at
    // (x, y), within the destination's clip rectangle.
    static void draw(const T_IMAGE* image, const Sint16 x, const Sint16 y, SDL_Surface* destination,
                     const SDL_Rect* clip = NULL);

    // Frees every kept text and glyph; needed before their font is closed.
    void clear();

    // Without the cache every call renders its text anew, whole, with
    // SDL_utils::renderText, and draw blits it with SDL (a text that needs
    // the fallback fonts is laid out anew); for comparing the two.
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
        // The character takes the layout with fallback fonts.
        bool fallback;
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
                const int first, T_IMAGE& image);
    // Lays a text out with the fallback fonts into m_placed; false when it
    // has no character.
    bool shape(const std::string& text);
    // Lays the text out with the fallback fonts, keeping the clusters that
    // lie whole in the part shown.
    bool layoutFull(TTF_Font* font, const std::string& text, const T_SHOW show, const int room,
                    const int first, T_IMAGE& image);
    // The runs of image from m_canvas (rows of pitch bytes), whose glyph
    // pixels (of about nbGlyphs glyphs) all lie in the rows from top to
    // bottom - 1.
    void buildRuns(T_IMAGE& image, const int pitch, const int top, const int bottom,
                   const std::size_t nbGlyphs);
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
    // A layout met a character that needs the fallback fonts.
    bool m_needsFallback;
    // The main font that has fallback fonts, and its set.
    TTF_Font* m_setFont;
    CFontSet* m_fontSet;
    // Work space of shape: the characters, the font of each, and the glyphs
    // laid out.
    std::vector<Uint32> m_codes;
    std::vector<std::size_t> m_fonts;
    std::vector<T_PLACED> m_placed;
};

#endif
