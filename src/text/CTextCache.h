#ifndef CTEXTCACHE_H
#define CTEXTCACHE_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CFallbackLayout.h"
#include "CTtfLayout.h"
#include "Shape_utils.h"
#include "TextImage_utils.h"

class CFontSet;

// Rendered texts kept between frames, so that a redraw draws what an earlier
// frame rendered instead of laying the same texts out again.
//
// A text is keyed by its bytes, its colour, its font and the part of it that
// its caller shows. It is kept as runs of its glyph pixels (TextImage_utils).
// The least recently used texts go first once the cache holds more than a
// fixed number of texts or bytes.
//
// A text is laid out as SDL_ttf lays it out (CTtfLayout): what is drawn is
// what rendering the text with Ttf_utils::renderText and blitting it would
// draw. A text shown from its start is laid out only up to a little past
// the room it has.
//
// A text with a character that the main font lacks, one written right to
// left or one past U+FFFF is laid out in full instead, when the main font
// has a set of fallback fonts (setFontSet), by CFallbackLayout: each
// character drawn from the first font of the set that has it, in visual
// order, each run shaped, every glyph on the main font's baseline, cut to
// its room on whole clusters.
class CTextCache
{
public:
    typedef TextImage_utils::T_SHOW T_SHOW;
    static constexpr T_SHOW T_SHOW_ALL = TextImage_utils::T_SHOW_ALL;
    static constexpr T_SHOW T_SHOW_START = TextImage_utils::T_SHOW_START;
    static constexpr T_SHOW T_SHOW_END = TextImage_utils::T_SHOW_END;
    static constexpr T_SHOW T_SHOW_WINDOW = TextImage_utils::T_SHOW_WINDOW;
    typedef TextImage_utils::T_RUN T_RUN;
    typedef TextImage_utils::T_IMAGE T_IMAGE;
    typedef Shape_utils::T_PLACED T_PLACED;

    static CTextCache* instance();

    // The text rendered in the font and colour: an image whose columns from
    // 0 to room - 1 (T_SHOW_START), or whose rightmost columns (T_SHOW_END),
    // or all of whose columns (T_SHOW_ALL) are those of the whole text
    // rendered by Ttf_utils::renderText. Null for an empty text or when
    // SDL_ttf cannot render it. The image belongs to the cache and stays
    // valid until the next call.
    const T_IMAGE* get(TTF_Font* font, const std::string& text, const SDL_Color& color,
                       const T_SHOW show = T_SHOW_ALL, const int room = 0, const int first = 0);

    // The fallback fonts of a main font, the first of them the main font
    // itself read by FreeType; null for none. Not owned.
    void setFontSet(TTF_Font* font, CFontSet* fonts);

    // The glyphs of a text laid out with fallback fonts, in visual order from
    // left to right; false when the main font lays the text out alone
    // (every character is its own, left to right) or has no fallback fonts.
    bool placedGlyphs(TTF_Font* font, const std::string& text, std::vector<T_PLACED>& glyphs);

    // Draws an image as SDL_BlitSurface blits a surface: the clip rectangle
    // of it (all of it when clip is null) with its top-left corner at
    // (x, y), within the destination's clip rectangle.
    static void draw(const T_IMAGE* image, const Sint16 x, const Sint16 y, SDL_Surface* destination,
                     const SDL_Rect* clip = NULL);

    // Frees every kept text and glyph; needed before their font is closed.
    void clear();

    // Without the cache every call renders its text anew, whole, with
    // Ttf_utils::renderText, and draw blits it with SDL (a text that needs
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

    struct T_ENTRY
    {
        std::string key;
        T_IMAGE image;
        std::size_t bytes;
    };
    typedef std::list<T_ENTRY> T_ENTRIES;

    // The part of the text that the caller shows, laid out into image.
    bool render(TTF_Font* font, const std::string& text, const T_SHOW show, const int room,
                const int first, T_IMAGE& image);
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
    // The main font that has fallback fonts, and its set.
    TTF_Font* m_setFont;
    CFontSet* m_fontSet;
    // The two layouts.
    CTtfLayout m_ttf;
    CFallbackLayout m_full;
};

#endif
