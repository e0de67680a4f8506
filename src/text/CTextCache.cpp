#include "CTextCache.h"

#include <cstring>
#include <utility>

#include "CFontSet.h"
#include "Ttf_utils.h"

namespace
{
// A text shown from its end that is too wide for one surface keeps at most
// this many bytes from its end, fewer if those are still too wide.
const std::size_t kMaxEndBytes = 1024;

// The last bytes of a text, cut at the start of a character.
std::string lastBytes(const std::string& text, const std::size_t keep)
{
    std::size_t cut = text.size() > keep ? text.size() - keep : 0;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        ++cut;
    return text.substr(cut);
}

// A text too wide for one surface, measured by SDL_ttf, cut from the front
// as CTextCache::render cuts it.
std::string fittingEnd(TTF_Font* font, const std::string& text)
{
    int width = 0;
    int height = 0;
    std::string end = text;
    std::size_t keep = kMaxEndBytes;
    while (Ttf_utils::textSize(font, end, width, height) && width > Ttf_utils::kMaxSurfaceWidth &&
           keep > 0)
    {
        end = lastBytes(text, keep);
        keep /= 2;
    }
    return end;
}

} // namespace

CTextCache* CTextCache::instance()
{
    static CTextCache cache;
    return &cache;
}

CTextCache::CTextCache() : m_enabled(true), m_nbBytes(0), m_setFont(NULL), m_fontSet(NULL)
{
    m_uncached.w = 0;
    m_uncached.h = 0;
    m_uncached.surface = NULL;
}

CTextCache::~CTextCache()
{
    // Runs after SDL has shut down: a surface left from the cache being off
    // went with it (clear frees it before that).
}

void CTextCache::freeUncached()
{
    if (m_uncached.surface != NULL)
    {
        SDL_FreeSurface(m_uncached.surface);
        m_uncached.surface = NULL;
    }
}

const CTextCache::T_IMAGE* CTextCache::get(TTF_Font* font, const std::string& text,
                                           const SDL_Color& color, const T_SHOW show,
                                           const int room, const int first)
{
    freeUncached();
    if (font == NULL || text.empty())
        return NULL;
    const int shownRoom = show != T_SHOW_ALL ? room : 0;
    const int shownFirst = show == T_SHOW_WINDOW ? first : 0;
    if (!m_enabled)
    {
        // A text that needs the fallback fonts is laid out anew each time;
        // SDL_ttf renders the others.
        m_uncached.color = color;
        const bool done = render(font, text, show, shownRoom, shownFirst, m_uncached);
        if (m_ttf.needsFallback())
            return done ? &m_uncached : NULL;
        m_uncached.surface =
            Ttf_utils::renderText(font, show == T_SHOW_END ? fittingEnd(font, text) : text, color);
        if (m_uncached.surface == NULL)
            return NULL;
        m_uncached.w = m_uncached.surface->w;
        m_uncached.h = m_uncached.surface->h;
        m_uncached.color = color;
        return &m_uncached;
    }

    // The key: the font, the colour, the part shown (and where a window
    // starts), then the text; its header is built in one piece.
    char header[sizeof(font) + 4 + 2 * sizeof(int)];
    memcpy(header, &font, sizeof(font));
    header[sizeof(font)] = static_cast<char>(color.r);
    header[sizeof(font) + 1] = static_cast<char>(color.g);
    header[sizeof(font) + 2] = static_cast<char>(color.b);
    header[sizeof(font) + 3] = static_cast<char>(show);
    memcpy(header + sizeof(font) + 4, &shownRoom, sizeof(int));
    memcpy(header + sizeof(font) + 4 + sizeof(int), &shownFirst, sizeof(int));
    const std::size_t headerSize = sizeof(font) + 4 + (show == T_SHOW_WINDOW ? 2 : 1) * sizeof(int);
    m_key.assign(header, headerSize);
    m_key.append(text);

    const std::unordered_map<std::string_view, T_ENTRIES::iterator>::iterator found =
        m_index.find(std::string_view(m_key));
    if (found != m_index.end())
    {
        if (found->second != m_entries.begin())
            m_entries.splice(m_entries.begin(), m_entries, found->second);
        return &found->second->image;
    }

    T_ENTRY entry;
    entry.image.surface = NULL;
    entry.image.color = color;
    if (!render(font, text, show, shownRoom, shownFirst, entry.image))
        return NULL;
    entry.key = m_key;
    entry.bytes = sizeof(T_ENTRY) + 2 * m_key.size() + entry.image.rows.size() * sizeof(Uint32) +
                  entry.image.runs.size() * sizeof(T_RUN);
    m_nbBytes += entry.bytes;
    m_entries.push_front(std::move(entry));
    m_index.emplace(std::string_view(m_entries.front().key), m_entries.begin());
    evict();
    return &m_entries.front().image;
}

bool CTextCache::render(TTF_Font* font, const std::string& text, const T_SHOW show, const int room,
                        const int first, T_IMAGE& image)
{
    const bool fallbacks = font == m_setFont && m_fontSet != NULL;
    const bool done = m_ttf.layout(font, text, show == T_SHOW_START ? room : 0, fallbacks, image);
    if (m_ttf.needsFallback())
    {
        // Too long a text is cut first, as the main font's layout cuts it.
        if (show == T_SHOW_END && text.size() > kMaxEndBytes)
            return m_full.layout(*m_fontSet, font, lastBytes(text, kMaxEndBytes), show, room, first,
                                 image);
        return m_full.layout(*m_fontSet, font, text, show, room, first, image);
    }
    if (show == T_SHOW_START)
        return done;
    if (done || show != T_SHOW_END || image.w <= 0)
        return image.w > 0 && image.w <= Ttf_utils::kMaxSurfaceWidth;
    // Too wide for a surface: the end is kept.
    for (std::size_t keep = kMaxEndBytes; keep > 0; keep /= 2)
    {
        if (m_ttf.layout(font, lastBytes(text, keep), 0, fallbacks, image))
            return true;
        if (image.w <= 0)
            return false;
    }
    return false;
}

void CTextCache::draw(const T_IMAGE* image, const Sint16 x, const Sint16 y,
                      SDL_Surface* destination, const SDL_Rect* clip)
{
    TextImage_utils::draw(image, x, y, destination, clip);
}

void CTextCache::evict()
{
    while (m_entries.size() > 1 && (m_entries.size() > kMaxTexts || m_nbBytes > kMaxBytes))
    {
        T_ENTRY& oldest = m_entries.back();
        m_nbBytes -= oldest.bytes;
        m_index.erase(std::string_view(oldest.key));
        m_entries.pop_back();
    }
}

void CTextCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_nbBytes = 0;
    m_ttf.clear();
    freeUncached();
}

void CTextCache::setEnabled(const bool enabled)
{
    clear();
    m_enabled = enabled;
}

bool CTextCache::isEnabled() const
{
    return m_enabled;
}

std::size_t CTextCache::getNbTexts() const
{
    return m_entries.size();
}

std::size_t CTextCache::getNbBytes() const
{
    return m_nbBytes;
}

void CTextCache::setFontSet(TTF_Font* font, CFontSet* fonts)
{
    clear();
    m_setFont = fonts != NULL ? font : NULL;
    m_fontSet = fonts;
}

bool CTextCache::placedGlyphs(TTF_Font* font, const std::string& text,
                              std::vector<T_PLACED>& glyphs)
{
    glyphs.clear();
    if (font == NULL || font != m_setFont || m_fontSet == NULL)
        return false;
    T_IMAGE image;
    image.surface = NULL;
    m_ttf.layout(font, text, 0, true, image);
    if (!m_ttf.needsFallback() || !m_full.shape(*m_fontSet, text))
        return false;
    glyphs = m_full.placed();
    return true;
}
