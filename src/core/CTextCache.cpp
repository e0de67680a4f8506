#include "CTextCache.h"

#include <cstring>

#include "Globals.h"
#include "SDL_utils.h"

namespace
{
// A text shown from its start is rendered up to the first glyph that begins
// this far past its room, so that glyphs reaching back over their
// neighbours are drawn whole.
const int kStartMargin = 32;
// A text shown from its end that is too wide for one surface keeps at most
// this many bytes from its end, fewer if those are still too wide.
const std::size_t kMaxEndBytes = 1024;

// Byte-order marks: SDL_ttf skips both, and after the swapped one reads
// every character with its bytes swapped.
const Uint16 kBomNative = 0xFEFF;
const Uint16 kBomSwapped = 0xFFFE;

// Bytes of the text that SDL_ttf needs to draw its columns from 0 to
// room - 1 exactly as in the whole text. SDL_ttf places glyph k at pen_k +
// minx_k, where pen_k sums the advances and kerning of the glyphs before it
// (and k's kerning with its predecessor), shifted right by -minx of the
// first glyph when that is negative; a shorter text starting the same way
// places its glyphs at the same columns. The layout follows SDL_ttf's:
// characters decoded as it decodes them, the text ending at a zero byte or
// a character decoded as zero, byte-order marks skipped and kerning between
// glyphs that the font provides. The whole text when any glyph cannot be
// laid out, so that the outcome is SDL_ttf's own.
std::size_t shownLength(TTF_Font* font, const std::string& text, const int room)
{
    const char* data = text.data();
    const std::size_t length = text.size();
    const int limit = room + kStartMargin;
    const bool kerning = TTF_GetFontKerning(font) != 0;
    int pen = 0;
    int shift = 0;
    bool atStart = true;
    bool swapped = false;
    int previous = 0;
    std::size_t pos = 0;
    while (pos < length && data[pos] != '\0')
    {
        Uint16 code = 0;
        bool last = false;
        const std::size_t size = SDL_utils::decodeChar(data + pos, length - pos, code, last);
        if (code == 0)
            break;
        if (code == kBomNative || code == kBomSwapped)
        {
            swapped = code == kBomSwapped;
        }
        else
        {
            const Uint16 glyph = swapped ? SDL_Swap16(code) : code;
            int minx = 0;
            int maxx = 0;
            int advance = 0;
            if (TTF_GlyphMetrics(font, glyph, &minx, &maxx, NULL, NULL, &advance) != 0)
                return length;
            const int index = TTF_GlyphIsProvided(font, glyph);
            if (kerning && previous != 0 && index != 0)
                pen += TTF_GetFontKerningSize(font, previous, index);
            if (atStart)
            {
                shift = minx < 0 ? -minx : 0;
                atStart = false;
            }
            else if (pen + shift + minx >= limit)
            {
                return pos;
            }
            pen += advance;
            previous = index;
        }
        pos += size;
        if (last)
            break;
    }
    return length;
}

// The end of a text that fits in one surface: the text itself when it does,
// else its last bytes, cut at the start of a character.
std::string fittingEnd(TTF_Font* font, const std::string& text)
{
    int width = 0;
    int height = 0;
    if (SDL_utils::textSize(font, text, width, height) && width <= SDL_utils::kMaxSurfaceWidth)
        return text;
    std::size_t keep = kMaxEndBytes;
    for (;;)
    {
        std::size_t cut = text.size() > keep ? text.size() - keep : 0;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            ++cut;
        const std::string end = text.substr(cut);
        if (keep <= 1 ||
            (SDL_utils::textSize(font, end, width, height) && width <= SDL_utils::kMaxSurfaceWidth))
            return end;
        keep /= 2;
    }
}

// The 8-bit text image in the screen's format, with a colour key and
// run-length encoding; the image is freed. Every pixel gets the colour its
// palette entry maps to on the screen, as a blit of the 8-bit image would
// give it; the key is a value no glyph pixel has.
SDL_Surface* toDisplayFormat(SDL_Surface* image)
{
    const SDL_PixelFormat* screen = Globals::g_screen->format;
    const SDL_PixelFormat* source = image->format;
    if (source->BytesPerPixel != 1 || source->palette == NULL ||
        (screen->BytesPerPixel != 2 && screen->BytesPerPixel != 4))
        return image;
    SDL_Surface* converted =
        SDL_CreateRGBSurface(SDL_SWSURFACE, image->w, image->h, screen->BitsPerPixel, screen->Rmask,
                             screen->Gmask, screen->Bmask, screen->Amask);
    if (converted == NULL)
        return image;
    const SDL_Color* colors = source->palette->colors;
    const int nbColors = source->palette->ncolors;
    const bool keyed = (image->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 sourceKey = source->colorkey;
    // Text images use two entries, the background and the text colour.
    Uint32 mapped[2];
    for (int i = 0; i < 2; ++i)
        mapped[i] =
            i < nbColors ? SDL_MapRGB(converted->format, colors[i].r, colors[i].g, colors[i].b) : 0;
    Uint32 key = keyed && sourceKey < 2 ? mapped[sourceKey] : 0;
    const Uint32 text = mapped[keyed && sourceKey == 1 ? 0 : 1];
    if (key == text)
        key = text ^ 1;

    SDL_LockSurface(image);
    for (int y = 0; y < image->h; ++y)
    {
        const Uint8* from = static_cast<const Uint8*>(image->pixels) + y * image->pitch;
        Uint8* row = static_cast<Uint8*>(converted->pixels) + y * converted->pitch;
        for (int x = 0; x < image->w; ++x)
        {
            const Uint8 index = from[x];
            Uint32 pixel;
            if (keyed && index == sourceKey)
                pixel = key;
            else if (index < 2)
                pixel = mapped[index];
            else if (index < nbColors)
                pixel = SDL_MapRGB(converted->format, colors[index].r, colors[index].g,
                                   colors[index].b);
            else
                pixel = 0;
            if (converted->format->BytesPerPixel == 2)
                reinterpret_cast<Uint16*>(row)[x] = static_cast<Uint16>(pixel);
            else
                reinterpret_cast<Uint32*>(row)[x] = pixel;
        }
    }
    SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    if (keyed)
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
    return converted;
}
} // namespace

CTextCache* CTextCache::instance()
{
    static CTextCache cache;
    return &cache;
}

CTextCache::CTextCache() : m_enabled(true), m_nbPixels(0), m_uncached(NULL) {}

CTextCache::~CTextCache()
{
    // SDL is shut down by then; the surfaces went with it.
}

SDL_Surface* CTextCache::get(TTF_Font* font, const std::string& text, const SDL_Color& color,
                             const T_SHOW show, const int room)
{
    if (m_uncached != NULL)
    {
        SDL_FreeSurface(m_uncached);
        m_uncached = NULL;
    }
    if (font == NULL || text.empty())
        return NULL;
    if (!m_enabled)
    {
        m_uncached =
            SDL_utils::renderText(font, show == T_SHOW_END ? fittingEnd(font, text) : text, color);
        return m_uncached;
    }

    // The key: the font, the colour, the part shown, then the text.
    const int shownRoom = show == T_SHOW_START ? room : 0;
    const Uint8 header[] = {color.r, color.g, color.b, static_cast<Uint8>(show)};
    m_key.assign(reinterpret_cast<const char*>(&font), sizeof(font));
    m_key.append(reinterpret_cast<const char*>(header), sizeof(header));
    m_key.append(reinterpret_cast<const char*>(&shownRoom), sizeof(shownRoom));
    m_key.append(text);

    const std::unordered_map<std::string, T_ENTRIES::iterator>::iterator found =
        m_index.find(m_key);
    if (found != m_index.end())
    {
        if (found->second != m_entries.begin())
            m_entries.splice(m_entries.begin(), m_entries, found->second);
        return found->second->image;
    }

    SDL_Surface* image = render(font, text, color, show, shownRoom);
    if (image == NULL)
        return NULL;
    T_ENTRY entry;
    entry.key = m_key;
    entry.image = image;
    m_entries.push_front(entry);
    m_index[m_key] = m_entries.begin();
    m_nbPixels += static_cast<std::size_t>(image->w) * image->h;
    evict();
    return image;
}

SDL_Surface* CTextCache::render(TTF_Font* font, const std::string& text, const SDL_Color& color,
                                const T_SHOW show, const int room)
{
    SDL_Surface* image = NULL;
    if (show == T_SHOW_START)
    {
        const std::size_t length = shownLength(font, text, room);
        image = SDL_utils::renderText(font, length < text.size() ? text.substr(0, length) : text,
                                      color);
    }
    else if (show == T_SHOW_END)
        image = SDL_utils::renderText(font, fittingEnd(font, text), color);
    else
        image = SDL_utils::renderText(font, text, color);
    return image != NULL ? toDisplayFormat(image) : NULL;
}

void CTextCache::evict()
{
    while (m_entries.size() > 1 && (m_entries.size() > kMaxTexts || m_nbPixels > kMaxPixels))
    {
        T_ENTRY& oldest = m_entries.back();
        m_nbPixels -= static_cast<std::size_t>(oldest.image->w) * oldest.image->h;
        SDL_FreeSurface(oldest.image);
        m_index.erase(oldest.key);
        m_entries.pop_back();
    }
}

void CTextCache::clear()
{
    for (T_ENTRIES::iterator it = m_entries.begin(); it != m_entries.end(); ++it)
        SDL_FreeSurface(it->image);
    m_entries.clear();
    m_index.clear();
    m_nbPixels = 0;
    if (m_uncached != NULL)
    {
        SDL_FreeSurface(m_uncached);
        m_uncached = NULL;
    }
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

std::size_t CTextCache::getNbPixels() const
{
    return m_nbPixels;
}
