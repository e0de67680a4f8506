#include "CTextCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CFontSet.h"
#include "SDL_utils.h"

#include <fribidi.h>
#ifdef COMMANDER_HARFBUZZ
#include <hb.h>
#endif

namespace
{
// A text shown from its start is laid out up to the first glyph that begins
// this far past its room, so that glyphs reaching back over their
// neighbours are drawn whole.
const int kStartMargin = 32;
// A text shown from its end that is too wide for one surface keeps at most
// this many bytes from its end, fewer if those are still too wide.
const std::size_t kMaxEndBytes = 1024;
// Glyphs kept; more are dropped all at once (texts in many scripts) before
// the next text is laid out.
const std::size_t kMaxGlyphs = 4096;

// Bytes first set aside for glyph pixels: those of a few hundred glyphs.
const std::size_t kGlyphPixels = 16384;

// Slots of the kerning table, a power of two; at most half are used.
const std::size_t kKerningSlots = 256;

// The first slot to look at for a pair of glyph indices.
inline std::size_t slotOf(const Uint32 pair)
{
    return (pair * 2654435761u) >> 24;
}

// Byte-order marks: SDL_ttf skips both, and after the swapped one reads
// every character with its bytes swapped.
const Uint16 kBomNative = 0xFEFF;
const Uint16 kBomSwapped = 0xFFFE;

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
    while (SDL_utils::textSize(font, end, width, height) && width > SDL_utils::kMaxSurfaceWidth &&
           keep > 0)
    {
        end = lastBytes(text, keep);
        keep /= 2;
    }
    return end;
}

// The first byte in memory order of a word that is not zero, of one read
// from memory.
inline int firstSetByte(const Uint64 word)
{
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    return __builtin_ctzll(word) / 8;
#else
    return __builtin_clzll(word) / 8;
#endif
}

// Writes count pixels of type T from a byte address on.
template <typename T> void fill(Uint8* at, const int count, const Uint32 pixel)
{
    T* p = reinterpret_cast<T*>(at);
    std::fill(p, p + count, static_cast<T>(pixel));
}
} // namespace

CTextCache* CTextCache::instance()
{
    static CTextCache cache;
    return &cache;
}

CTextCache::CTextCache()
    : m_enabled(true), m_nbBytes(0), m_glyphFont(NULL), m_nbKernings(0), m_needsFallback(false),
      m_setFont(NULL), m_fontSet(NULL)
{
    memset(m_lowGlyphs, 0, sizeof(m_lowGlyphs));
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
        if (m_needsFallback)
            return done ? &m_uncached : NULL;
        m_uncached.surface =
            SDL_utils::renderText(font, show == T_SHOW_END ? fittingEnd(font, text) : text, color);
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
    m_needsFallback = false;
    const bool done = layout(font, text, show == T_SHOW_START ? room : 0, image);
    if (m_needsFallback)
    {
        // Too long a text is cut first, as the main font's layout cuts it.
        if (show == T_SHOW_END && text.size() > kMaxEndBytes)
            return layoutFull(font, lastBytes(text, kMaxEndBytes), show, room, first, image);
        return layoutFull(font, text, show, room, first, image);
    }
    if (show == T_SHOW_START)
        return done;
    if (done || show != T_SHOW_END || image.w <= 0)
        return image.w > 0 && image.w <= SDL_utils::kMaxSurfaceWidth;
    // Too wide for a surface: the end is kept.
    for (std::size_t keep = kMaxEndBytes; keep > 0; keep /= 2)
    {
        if (layout(font, lastBytes(text, keep), 0, image))
            return true;
        if (image.w <= 0)
            return false;
    }
    return false;
}

const CTextCache::T_GLYPH* CTextCache::glyph(TTF_Font* font, const Uint16 code)
{
    if (code < 256 && m_lowGlyphs[code] != 0)
    {
        const T_GLYPH& kept = m_glyphs[m_lowGlyphs[code] - 1];
        return kept.valid ? &kept : NULL;
    }
    if (code >= 256)
    {
        const std::unordered_map<Uint16, std::size_t>::const_iterator found =
            m_highGlyphs.find(code);
        if (found != m_highGlyphs.end())
            return m_glyphs[found->second].valid ? &m_glyphs[found->second] : NULL;
    }
    if (code < 256)
        m_lowGlyphs[code] = static_cast<Uint16>(m_glyphs.size() + 1);
    else
        m_highGlyphs[code] = m_glyphs.size();
    m_glyphs.emplace_back();
    T_GLYPH& glyph = m_glyphs.back();
    glyph.valid = false;
    // SDL_ttf loads a glyph from the font once for its metrics and again for
    // its pixels when it is asked for its metrics first; asked for its
    // pixels first, it loads both at once.
    const SDL_Color any = {0, 0, 0, 0};
    SDL_Surface* pixels = TTF_RenderGlyph_Solid(font, code, any);
    int maxy = 0;
    if (TTF_GlyphMetrics(font, code, &glyph.minx, &glyph.maxx, NULL, &maxy, &glyph.advance) != 0)
    {
        if (pixels != NULL)
            SDL_FreeSurface(pixels);
        return NULL;
    }
    glyph.index = TTF_GlyphIsProvided(font, code);
    // Characters below Hebrew that the font has, most of any text, are its
    // own without asking.
    glyph.fallback =
        (glyph.index == 0 || code >= 0x0590) && needsFallback(NULL, 0, code, glyph.index != 0);
    glyph.yoffset = TTF_FontAscent(font) - maxy;
    glyph.width = 0;
    glyph.rows = 0;
    glyph.pixels = 0;
    if (pixels != NULL)
    {
        // SDL_ttf draws no more columns of a glyph than its metrics span.
        glyph.width = std::max(0, std::min(static_cast<int>(pixels->w), glyph.maxx - glyph.minx));
        glyph.rows = pixels->h;
        glyph.pixels = m_glyphPixels.size();
        if (m_glyphPixels.capacity() == 0)
            m_glyphPixels.reserve(kGlyphPixels);
        m_glyphPixels.resize(glyph.pixels + static_cast<std::size_t>(glyph.width) * glyph.rows);
        const bool lock = SDL_MUSTLOCK(pixels);
        if (!lock || SDL_LockSurface(pixels) == 0)
        {
            for (int row = 0; row < glyph.rows; ++row)
            {
                if (glyph.width > 0)
                    memcpy(
                        &m_glyphPixels[glyph.pixels + static_cast<std::size_t>(row) * glyph.width],
                        static_cast<const Uint8*>(pixels->pixels) + row * pixels->pitch,
                        glyph.width);
            }
            if (lock)
                SDL_UnlockSurface(pixels);
        }
        SDL_FreeSurface(pixels);
    }
    glyph.valid = true;
    return &glyph;
}

void CTextCache::clearGlyphs()
{
    m_glyphs.clear();
    memset(m_lowGlyphs, 0, sizeof(m_lowGlyphs));
    m_highGlyphs.clear();
    m_glyphPixels.clear();
    m_kernings.clear();
    m_nbKernings = 0;
}

int CTextCache::kerningOf(TTF_Font* font, const int previous, const int index)
{
    // Glyph indices of a font have 16 bits; any others are not kept.
    if (previous > 0xFFFF || index > 0xFFFF)
        return TTF_GetFontKerningSize(font, previous, index);
    const Uint32 pair =
        (static_cast<Uint32>(previous) << 16) | (static_cast<Uint32>(index) & 0xFFFF);
    if (m_kernings.empty())
        m_kernings.assign(kKerningSlots, T_KERNING{0, 0});
    std::size_t slot = slotOf(pair);
    for (; m_kernings[slot].pair != 0; slot = (slot + 1) & (kKerningSlots - 1))
    {
        if (m_kernings[slot].pair == pair)
            return m_kernings[slot].kern;
    }
    if (m_nbKernings >= kKerningSlots / 2)
    {
        m_kernings.assign(kKerningSlots, T_KERNING{0, 0});
        m_nbKernings = 0;
        slot = slotOf(pair);
    }
    const int kern = TTF_GetFontKerningSize(font, previous, index);
    m_kernings[slot].pair = pair;
    m_kernings[slot].kern = kern;
    ++m_nbKernings;
    return kern;
}

// SDL_ttf renders a text in two passes over its characters, decoded as
// SDL_utils::decodeChar decodes them up to a zero byte or a character
// decoded as zero, byte-order marks skipped. Kerning between two glyphs
// that the font provides moves the pen in both.
// - Size: the pen x starts at 0; each glyph widens the bounds to x + minx on
//   the left and to x + the larger of maxx and advance on the right; the
//   width is right - left, the height the font's.
// - Pixels: on an 8-bit surface of that size (rows of the width rounded up
//   to 4 bytes), the pen starts at 0, moved right by -minx of the first
//   glyph when that is negative; each glyph's rows go yoffset rows down
//   (rows outside the surface skipped), its pixels ORed in from column
//   pen + minx on, at most maxx - minx of them.
// A text shown from its start keeps the glyphs before the first one that
// starts past the room and its margin: those after it change none of the
// columns shown.
bool CTextCache::layout(TTF_Font* font, const std::string& text, const int room, T_IMAGE& image)
{
    image.w = 0;
    image.h = 0;
    image.rows.clear();
    image.runs.clear();
    m_line.clear();
    m_kerning.clear();
    // Glyphs are dropped only here, while no text holds any.
    if (font != m_glyphFont || m_glyphs.size() >= kMaxGlyphs)
    {
        clearGlyphs();
        m_glyphFont = font;
    }

    const bool kerning = TTF_GetFontKerning(font) != 0;
    const bool fallbacks = font == m_setFont && m_fontSet != NULL;
    const int limit = room + kStartMargin;
    const char* data = text.data();
    const std::size_t length = text.size();
    bool swapped = false;
    int previous = 0;
    int pen = 0;
    int shift = 0;
    std::size_t pos = 0;
    while (pos < length && data[pos] != '\0')
    {
        Uint16 code = 0;
        bool last = false;
        const std::size_t size = SDL_utils::decodeChar(data + pos, length - pos, code, last);
        if (size == 4 && fallbacks && pos + 4 <= length &&
            needsFallback(data + pos, size, code, true))
        {
            m_needsFallback = true;
            return false;
        }
        pos += size;
        if (code == 0)
            break;
        if (code == kBomNative || code == kBomSwapped)
        {
            swapped = code == kBomSwapped;
        }
        else
        {
            const T_GLYPH* next = glyph(font, swapped ? SDL_Swap16(code) : code);
            if (next == NULL)
                return false;
            if (next->fallback && fallbacks && !swapped)
            {
                m_needsFallback = true;
                return false;
            }
            int kern = 0;
            if (kerning && previous != 0 && next->index != 0)
                kern = kerningOf(font, previous, next->index);
            if (m_line.empty())
                shift = next->minx < 0 ? -next->minx : 0;
            else if (room > 0 && pen + kern + shift + next->minx >= limit)
                break;
            m_line.push_back(next);
            m_kerning.push_back(kern);
            pen += kern + next->advance;
            previous = next->index;
        }
        if (last)
            break;
    }

    // Size.
    int x = 0;
    int left = 0;
    int right = 0;
    for (std::size_t i = 0; i < m_line.size(); ++i)
    {
        const T_GLYPH& g = *m_line[i];
        x += m_kerning[i];
        left = std::min(left, x + g.minx);
        right = std::max(right, x + std::max(g.maxx, g.advance));
        x += g.advance;
    }
    image.w = right - left;
    image.h = TTF_FontHeight(font);
    image.origin = shift;
    image.advance = pen;
    if (image.w <= 0 || image.w > SDL_utils::kMaxSurfaceWidth || image.h <= 0)
        return false;

    // Pixels.
    const int pitch = (image.w + 3) & ~3;
    const int size = pitch * image.h;
    m_canvas.assign(static_cast<std::size_t>(size), 0);
    // Rows from top to bottom - 1 hold every glyph pixel.
    int top = image.h;
    int bottom = 0;
    Uint8* const canvas = m_canvas.data();
    x = 0;
    for (std::size_t i = 0; i < m_line.size(); ++i)
    {
        const T_GLYPH& g = *m_line[i];
        x += m_kerning[i];
        if (i == 0 && g.minx < 0)
            x -= g.minx;
        // Its rows that fall inside the text.
        const int first = std::max(0, -g.yoffset);
        const int last = g.width > 0 ? std::min(g.rows, image.h - g.yoffset) : 0;
        const Uint8* from =
            m_glyphPixels.data() + g.pixels + static_cast<std::size_t>(first) * g.width;
        int at = (first + g.yoffset) * pitch + x + g.minx;
        for (int row = first; row < last; ++row, at += pitch, from += g.width)
        {
            // Columns past the end of a row go on the next one, as they do
            // in SDL_ttf's surface; none go outside it.
            const int begin = std::max(0, -at);
            const int end = std::min(g.width, size - at);
            for (int col = begin; col < end; ++col)
                canvas[at + col] |= from[col];
        }
        // Those rows, and the next one for columns past the end of the last.
        if (first < last)
        {
            top = std::min(top, first + g.yoffset);
            bottom = std::max(bottom, std::min(image.h, last + g.yoffset + 1));
        }
        x += g.advance;
    }

    buildRuns(image, pitch, top, bottom, m_line.size());
    return true;
}

void CTextCache::buildRuns(T_IMAGE& image, const int pitch, const int top, const int bottom,
                           const std::size_t nbGlyphs)
{
    // Runs. Most of a text is background: rows no glyph reaches are not
    // looked at, and whole words of the others are skipped at once.
    image.rows.reserve(image.h + 1);
    image.runs.reserve(static_cast<std::size_t>(image.h) * nbGlyphs);
    for (int y = 0; y < image.h; ++y)
    {
        image.rows.push_back(static_cast<Uint32>(image.runs.size()));
        if (y < top || y >= bottom)
            continue;
        const Uint8* row = &m_canvas[static_cast<std::size_t>(y) * pitch];
        int col = 0;
        while (col < image.w)
        {
            Uint64 word = 0;
            while (col + 8 <= image.w && (memcpy(&word, row + col, sizeof(word)), word == 0))
                col += 8;
            if (col + 8 <= image.w)
                col += firstSetByte(word);
            else
            {
                while (col < image.w && row[col] == 0)
                    ++col;
                if (col >= image.w)
                    break;
            }
            const int start = col;
            while (col < image.w && row[col] != 0)
                ++col;
            const T_RUN run = {static_cast<Uint16>(start), static_cast<Uint16>(col - start)};
            image.runs.push_back(run);
        }
    }
    image.rows.push_back(static_cast<Uint32>(image.runs.size()));
}

void CTextCache::draw(const T_IMAGE* image, const Sint16 x, const Sint16 y,
                      SDL_Surface* destination, const SDL_Rect* clip)
{
    if (image == NULL || destination == NULL)
        return;
    if (image->surface != NULL)
    {
        SDL_Rect part;
        if (clip != NULL)
            part = *clip;
        SDL_utils::applySurface(x, y, image->surface, destination, clip != NULL ? &part : NULL);
        return;
    }

    // The source and destination rectangles as SDL_BlitSurface clips them.
    int sx = 0;
    int sy = 0;
    int w = image->w;
    int h = image->h;
    int dx = x;
    int dy = y;
    if (clip != NULL)
    {
        sx = clip->x;
        w = clip->w;
        if (sx < 0)
        {
            w += sx;
            dx -= sx;
            sx = 0;
        }
        w = std::min(w, image->w - sx);
        sy = clip->y;
        h = clip->h;
        if (sy < 0)
        {
            h += sy;
            dy -= sy;
            sy = 0;
        }
        h = std::min(h, image->h - sy);
    }
    const SDL_Rect& bounds = destination->clip_rect;
    int d = bounds.x - dx;
    if (d > 0)
    {
        w -= d;
        dx += d;
        sx += d;
    }
    d = dx + w - bounds.x - bounds.w;
    if (d > 0)
        w -= d;
    d = bounds.y - dy;
    if (d > 0)
    {
        h -= d;
        dy += d;
        sy += d;
    }
    d = dy + h - bounds.y - bounds.h;
    if (d > 0)
        h -= d;
    if (w <= 0 || h <= 0)
        return;

    const Uint32 pixel =
        SDL_MapRGB(destination->format, image->color.r, image->color.g, image->color.b);
    const int bpp = destination->format->BytesPerPixel;
    if (SDL_MUSTLOCK(destination) && SDL_LockSurface(destination) != 0)
        return;
    const int right = sx + w;
    for (int row = 0; row < h; ++row)
    {
        const int r = sy + row;
        Uint8* line = static_cast<Uint8*>(destination->pixels) + (dy + row) * destination->pitch +
                      (dx - sx) * bpp;
        const T_RUN* run = image->runs.data() + image->rows[r];
        const T_RUN* const last = image->runs.data() + image->rows[r + 1];
        if (bpp == 2 && sx == 0 && right == image->w)
        {
            // The whole width: every run is drawn whole.
            for (; run != last; ++run)
            {
                Uint16* at = reinterpret_cast<Uint16*>(line) + run->x;
                for (int n = run->length; n > 0; --n)
                    *at++ = static_cast<Uint16>(pixel);
            }
            continue;
        }
        for (; run != last && run->x < right; ++run)
        {
            const int begin = std::max<int>(run->x, sx);
            const int end = std::min<int>(run->x + run->length, right);
            if (begin >= end)
                continue;
            if (bpp == 2)
            {
                Uint16* at = reinterpret_cast<Uint16*>(line) + begin;
                for (int n = end - begin; n > 0; --n)
                    *at++ = static_cast<Uint16>(pixel);
            }
            else if (bpp == 4)
                fill<Uint32>(line + begin * 4, end - begin, pixel);
            else if (bpp == 1)
                fill<Uint8>(line + begin, end - begin, pixel);
            else
            {
                Uint8* at = line + begin * 3;
                for (int n = 0; n < end - begin; ++n, at += 3)
                {
                    for (int b = 0; b < 3; ++b)
                    {
                        const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * b : 8 * (2 - b);
                        at[b] = static_cast<Uint8>(pixel >> shift);
                    }
                }
            }
        }
    }
    if (SDL_MUSTLOCK(destination))
        SDL_UnlockSurface(destination);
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
    clearGlyphs();
    m_glyphFont = NULL;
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

namespace
{
// Longest text laid out with the fallback fonts, in characters; the rest of
// a longer one is not drawn.
const std::size_t kMaxFullChars = 1024;

inline bool isContinuation(const unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes UTF-8 up to a zero byte, each byte of a malformed sequence read as
// U+FFFD, at most kMaxFullChars characters.
void decodeText(const std::string& text, std::vector<Uint32>& codes)
{
    codes.clear();
    const unsigned char* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    std::size_t pos = 0;
    while (pos < length && data[pos] != 0 && codes.size() < kMaxFullChars)
    {
        const unsigned char lead = data[pos];
        std::size_t size = 0;
        Uint32 code = 0;
        Uint32 lowest = 0;
        if (lead < 0x80)
        {
            size = 1;
            code = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            size = 2;
            code = lead & 0x1F;
            lowest = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            size = 3;
            code = lead & 0x0F;
            lowest = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            size = 4;
            code = lead & 0x07;
            lowest = 0x10000;
        }
        bool valid = size > 0 && pos + size <= length;
        for (std::size_t i = 1; valid && i < size; ++i)
        {
            valid = isContinuation(data[pos + i]);
            code = (code << 6) | (data[pos + i] & 0x3F);
        }
        if (valid && (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            codes.push_back(0xFFFD);
            ++pos;
            continue;
        }
        codes.push_back(code);
        pos += size;
    }
}

// Characters that draw nothing and stay in the run of the one before them:
// the soft hyphen, joiners and other format controls, variation selectors
// and the byte-order mark.
bool isIgnorable(const Uint32 code)
{
    return code == 0x00AD || code == 0x034F || (code >= 0x180B && code <= 0x180E) ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x206F) || (code >= 0xFE00 && code <= 0xFE0F) ||
           code == 0xFEFF || (code >= 0xE0000 && code <= 0xE0FFF);
}

// A run of characters shaped together: one font, one level, one script.
struct T_ITEM
{
    std::size_t start;
    std::size_t end;
    Uint8 level;
    std::size_t font;
#ifdef COMMANDER_HARFBUZZ
    hb_script_t script;
#endif
};

// Pixels of a 26.6 position, rounded.
inline int pixelsOf(const int fixed)
{
    return (fixed + 32) >> 6;
}
} // namespace

bool CTextCache::needsFallback(const char* at, const std::size_t size, const Uint16 code,
                               const bool provided)
{
    if (size == 4)
    {
        // A whole 4-byte sequence: a character past U+FFFF.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
        return at != NULL && bytes[0] >= 0xF0 && bytes[0] <= 0xF4 && isContinuation(bytes[1]) &&
               isContinuation(bytes[2]) && isContinuation(bytes[3]);
    }
    // Control characters draw as the main font draws them.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
        return false;
    if (!provided)
        return true;
    // Nothing below Hebrew is written right to left.
    if (code < 0x0590)
        return false;
    const FriBidiCharType type = fribidi_get_bidi_type(code);
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_RLE ||
           type == FRIBIDI_TYPE_RLO || type == FRIBIDI_TYPE_RLI;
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
    m_needsFallback = false;
    layout(font, text, 0, image);
    if (!m_needsFallback || !shape(text))
        return false;
    glyphs = m_placed;
    return true;
}

bool CTextCache::shape(const std::string& text)
{
    m_placed.clear();
    decodeText(text, m_codes);
    const std::size_t count = m_codes.size();
    if (count == 0)
        return false;
    const FriBidiStrIndex length = static_cast<FriBidiStrIndex>(count);

    // Levels by the bidirectional algorithm, left to right at the base; the
    // whitespace at the end and before tabs goes back to the base level.
    std::vector<FriBidiCharType> types(count);
    std::vector<FriBidiBracketType> brackets(count);
    fribidi_get_bidi_types(m_codes.data(), length, types.data());
    fribidi_get_bracket_types(m_codes.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    std::vector<FriBidiLevel> levels(count, 0);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        levels.assign(count, 0);
    bool trailing = true;
    for (std::size_t i = count; i-- > 0;)
    {
        const FriBidiCharType type = types[i];
        if (type == FRIBIDI_TYPE_SS || type == FRIBIDI_TYPE_BS)
        {
            levels[i] = 0;
            trailing = true;
        }
        else if (trailing && (FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(type) || FRIBIDI_IS_ISOLATE(type)))
            levels[i] = 0;
        else
            trailing = false;
    }

#ifndef COMMANDER_HARFBUZZ
    // Without a shaping library: Arabic letters take their joined forms from
    // the presentation forms of Unicode, and characters written right to
    // left their mirrored forms, where a font has them.
    {
        std::vector<FriBidiArabicProp> joining(count);
        std::vector<Uint32> shaped(m_codes);
        fribidi_get_joining_types(m_codes.data(), length, joining.data());
        fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
        fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, levels.data(), length,
                      joining.data(), shaped.data());
        for (std::size_t i = 0; i < count; ++i)
        {
            if (shaped[i] != m_codes[i] &&
                m_fontSet->hasGlyph(m_fontSet->fontFor(shaped[i]), shaped[i]))
                m_codes[i] = shaped[i];
        }
    }
#endif

    // The font of each character: the first that has it; marks and
    // ignorable characters stay with the character before them when its
    // font has them.
    m_fonts.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const Uint32 code = m_codes[i];
        const bool attached = types[i] == FRIBIDI_TYPE_NSM || isIgnorable(code);
        if (i > 0 && attached && (isIgnorable(code) || m_fontSet->hasGlyph(m_fonts[i - 1], code)))
            m_fonts[i] = m_fonts[i - 1];
        else
            m_fonts[i] = m_fontSet->fontFor(code);
    }

    // Runs of one font, level and script.
    std::vector<T_ITEM> items;
#ifdef COMMANDER_HARFBUZZ
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t script = HB_SCRIPT_COMMON;
#endif
    for (std::size_t i = 0; i < count; ++i)
    {
        bool split =
            items.empty() || levels[i] != items.back().level || m_fonts[i] != items.back().font;
#ifdef COMMANDER_HARFBUZZ
        hb_script_t own = hb_unicode_script(unicode, m_codes[i]);
        if (own == HB_SCRIPT_COMMON || own == HB_SCRIPT_INHERITED || own == HB_SCRIPT_UNKNOWN)
            own = script;
        else if (!split && script != HB_SCRIPT_COMMON && own != script)
            split = true;
        script = own;
#endif
        if (split)
        {
            T_ITEM item;
            item.start = i;
            item.level = levels[i];
            item.font = m_fonts[i];
#ifdef COMMANDER_HARFBUZZ
            item.script = script;
#endif
            items.push_back(item);
        }
#ifdef COMMANDER_HARFBUZZ
        if (items.back().script == HB_SCRIPT_COMMON)
            items.back().script = script;
#endif
        items.back().end = i + 1;
    }

    // Visual order of the runs: from the highest level down to the lowest
    // odd one, every sequence of runs at that level or above is reversed.
    std::vector<std::size_t> order(items.size());
    Uint8 highest = 0;
    Uint8 lowestOdd = 0xFF;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        order[i] = i;
        highest = std::max(highest, items[i].level);
        if (items[i].level & 1)
            lowestOdd = std::min(lowestOdd, items[i].level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level)
    {
        for (std::size_t i = 0; i < order.size();)
        {
            if (items[order[i]].level < level)
            {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && items[order[end]].level >= level)
                ++end;
            std::reverse(order.begin() + i, order.begin() + end);
            i = end;
        }
    }

    // Each run shaped, in visual order, the pen in 26.6 fixed point.
    int pen = 0;
#ifdef COMMANDER_HARFBUZZ
    static hb_buffer_t* buffer = hb_buffer_create();
#endif
    for (const std::size_t at : order)
    {
        const T_ITEM& item = items[at];
        const bool rtl = (item.level & 1) != 0;
#ifdef COMMANDER_HARFBUZZ
        hb_font_t* shaper = m_fontSet->shaper(item.font);
        if (shaper == NULL)
            continue;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, m_codes.data(), static_cast<int>(count),
                            static_cast<unsigned int>(item.start),
                            static_cast<int>(item.end - item.start));
        hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, item.script);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(shaper, buffer, NULL, 0);
        unsigned int nbGlyphs = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &nbGlyphs);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &nbGlyphs);
        for (unsigned int g = 0; g < nbGlyphs; ++g)
        {
            T_PLACED placed;
            placed.font = item.font;
            placed.index = infos[g].codepoint;
            placed.cluster = infos[g].cluster;
            placed.x = pixelsOf(pen + positions[g].x_offset);
            placed.y = pixelsOf(positions[g].y_offset);
            placed.advance = pixelsOf(pen + positions[g].x_advance) - pixelsOf(pen);
            pen += positions[g].x_advance;
            m_placed.push_back(placed);
        }
#else
        // One glyph per character; a character and the marks after it form
        // a cluster, and right to left the clusters go in reverse order.
        FT_Face face = m_fontSet->face(item.font);
        if (face == NULL)
            continue;
        std::vector<std::size_t> clusters;
        for (std::size_t i = item.start; i < item.end; ++i)
        {
            if (i == item.start || types[i] != FRIBIDI_TYPE_NSM)
                clusters.push_back(i);
        }
        if (rtl)
            std::reverse(clusters.begin(), clusters.end());
        for (std::size_t c = 0; c < clusters.size(); ++c)
        {
            const std::size_t first = clusters[c];
            std::size_t last = first + 1;
            while (last < item.end && types[last] == FRIBIDI_TYPE_NSM && last != item.start)
                ++last;
            for (std::size_t i = first; i < last; ++i)
            {
                if (isIgnorable(m_codes[i]))
                    continue;
                T_PLACED placed;
                placed.font = item.font;
                placed.index = FT_Get_Char_Index(face, m_codes[i]);
                placed.cluster = first;
                placed.x = pixelsOf(pen);
                placed.y = 0;
                const CFontSet::T_BITMAP* bitmap = m_fontSet->bitmap(item.font, placed.index);
                placed.advance = bitmap != NULL ? bitmap->advance : 0;
                pen += placed.advance * 64;
                m_placed.push_back(placed);
            }
        }
#endif
    }
    return true;
}

bool CTextCache::layoutFull(TTF_Font* font, const std::string& text, const T_SHOW show,
                            const int room, const int first, T_IMAGE& image)
{
    image.w = 0;
    image.h = 0;
    image.rows.clear();
    image.runs.clear();
    m_fontSet->trimBitmaps();
    if (!shape(text))
        return false;
    const int baseline = TTF_FontAscent(font);
    image.h = TTF_FontHeight(font);

    // Bounds: the pen's course and every glyph's pixels.
    int left = 0;
    int right = 0;
    for (const T_PLACED& placed : m_placed)
    {
        right = std::max(right, placed.x + placed.advance);
        const CFontSet::T_BITMAP* bitmap = m_fontSet->bitmap(placed.font, placed.index);
        if (bitmap == NULL || bitmap->width == 0)
            continue;
        left = std::min(left, placed.x + bitmap->left);
        right = std::max(right, placed.x + bitmap->left + bitmap->width);
    }
    const int shift = -left;
    image.w = right - left;
    image.origin = shift;
    image.advance = m_placed.empty() ? 0 : m_placed.back().x + m_placed.back().advance;
    if (image.w <= 0 || image.w > SDL_utils::kMaxSurfaceWidth || image.h <= 0)
        return false;

    // Columns of each cluster, from its pixels (from its pen's course when
    // it has none), on the image.
    const std::size_t count = m_codes.size();
    std::vector<int> from(count, image.w);
    std::vector<int> to(count, 0);
    std::vector<bool> inked(count, false);
    for (const T_PLACED& placed : m_placed)
    {
        const std::size_t c = std::min(placed.cluster, count - 1);
        const CFontSet::T_BITMAP* bitmap = m_fontSet->bitmap(placed.font, placed.index);
        if (bitmap != NULL && bitmap->inkFrom < bitmap->inkTo)
        {
            const int x = shift + placed.x + bitmap->left;
            if (!inked[c])
            {
                from[c] = image.w;
                to[c] = 0;
            }
            inked[c] = true;
            from[c] = std::min(from[c], x + bitmap->inkFrom);
            to[c] = std::max(to[c], x + bitmap->inkTo);
        }
        else if (!inked[c])
        {
            from[c] = std::min(from[c], shift + placed.x);
            to[c] = std::max(to[c], shift + placed.x + placed.advance);
        }
    }
    const auto shown = [&](const std::size_t c) {
        switch (show)
        {
        case T_SHOW_START:
            return room <= 0 || to[c] <= room;
        case T_SHOW_END:
            return room <= 0 || image.w <= room || from[c] >= image.w - room;
        case T_SHOW_WINDOW:
            return from[c] >= first && to[c] <= first + room;
        default:
            return true;
        }
    };

    // Pixels of the clusters shown.
    const int pitch = (image.w + 3) & ~3;
    m_canvas.assign(static_cast<std::size_t>(pitch) * image.h, 0);
    int top = image.h;
    int bottom = 0;
    for (const T_PLACED& placed : m_placed)
    {
        if (!shown(std::min(placed.cluster, count - 1)))
            continue;
        const CFontSet::T_BITMAP* bitmap = m_fontSet->bitmap(placed.font, placed.index);
        if (bitmap == NULL)
            continue;
        const Uint8* pixels = m_fontSet->pixels(*bitmap);
        const int x = shift + placed.x + bitmap->left;
        const int y = baseline - bitmap->top - placed.y;
        const int firstRow = std::max(0, -y);
        const int lastRow = std::min(bitmap->rows, image.h - y);
        const int firstCol = std::max(0, -x);
        const int lastCol = std::min(bitmap->width, image.w - x);
        for (int row = firstRow; row < lastRow; ++row)
        {
            Uint8* at = &m_canvas[static_cast<std::size_t>(y + row) * pitch + x];
            const Uint8* source = pixels + static_cast<std::size_t>(row) * bitmap->width;
            for (int col = firstCol; col < lastCol; ++col)
                at[col] |= source[col];
        }
        if (firstRow < lastRow && firstCol < lastCol)
        {
            top = std::min(top, y + firstRow);
            bottom = std::max(bottom, y + lastRow);
        }
    }
    buildRuns(image, pitch, top, bottom, m_placed.size());
    return true;
}
