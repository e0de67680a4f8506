#ifndef CTEXTCACHE_H
#define CTEXTCACHE_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

// Rendered texts kept between frames, so that a redraw blits what an earlier
// frame rendered instead of laying the same texts out again.
//
// A text is keyed by its bytes, its colour, its font and the part of it that
// its caller shows. It is kept in the screen's pixel format with a colour key
// and run-length encoding, so blitting it costs little more than copying its
// glyph pixels. The least recently used texts go first once the cache holds
// more than a fixed number of texts or pixels.
//
// What is drawn is exactly what rendering the text anew would draw: a text
// shown from its start is rendered only up to a little past the room it has,
// and the glyphs in that room are placed as in the whole text.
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

    static CTextCache* instance();

    // The text rendered in the font and colour: an image whose columns from
    // 0 to room - 1 (T_SHOW_START), or whose rightmost columns (T_SHOW_END),
    // or all of whose columns (T_SHOW_ALL) are those of the whole text
    // rendered by SDL_utils::renderText. Null for an empty text or when
    // rendering fails. The image belongs to the cache and stays valid until
    // the next call.
    SDL_Surface* get(TTF_Font* font, const std::string& text, const SDL_Color& color,
                     const T_SHOW show = T_SHOW_ALL, const int room = 0);

    // Frees every kept text; needed before their font is closed.
    void clear();

    // Without the cache every call renders its text anew, whole, as
    // SDL_utils::renderText does; for comparing the two.
    void setEnabled(const bool enabled);
    bool isEnabled() const;

    // Texts and pixels kept now.
    std::size_t getNbTexts() const;
    std::size_t getNbPixels() const;

    // Bounds of what is kept.
    static constexpr std::size_t kMaxTexts = 256;
    static constexpr std::size_t kMaxPixels = 512 * 1024;

private:
    CTextCache();
    ~CTextCache();
    CTextCache(const CTextCache&);
    CTextCache& operator=(const CTextCache&);

    struct T_ENTRY
    {
        std::string key;
        SDL_Surface* image;
    };
    typedef std::list<T_ENTRY> T_ENTRIES;

    // Renders the part of the text that the caller shows, in the screen's
    // format; null on failure.
    static SDL_Surface* render(TTF_Font* font, const std::string& text, const SDL_Color& color,
                               const T_SHOW show, const int room);
    // Drops the least recently used texts until the bounds hold, keeping the
    // most recent one in any case.
    void evict();

    bool m_enabled;
    // Most recently used first.
    T_ENTRIES m_entries;
    std::unordered_map<std::string, T_ENTRIES::iterator> m_index;
    std::size_t m_nbPixels;
    // The key being looked up, kept to reuse its memory.
    std::string m_key;
    // With the cache off: the image handed out last, freed at the next call.
    SDL_Surface* m_uncached;
};

#endif
