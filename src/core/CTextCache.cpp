#include "CTextCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "SDL_utils.h"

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

CTextCache::CTextCache() : m_enabled(true), m_nbBytes(0), m_glyphFont(NULL), m_nbKernings(0)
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
                                           const int room)
{
    freeUncached();
    if (font == NULL || text.empty())
        return NULL;
    if (!m_enabled)
    {
        m_uncached.surface =
            SDL_utils::renderText(font, show == T_SHOW_END ? fittingEnd(font, text) : text, color);
        if (m_uncached.surface == NULL)
            return NULL;
        m_uncached.w = m_uncached.surface->w;
        m_uncached.h = m_uncached.surface->h;
        m_uncached.color = color;
        return &m_uncached;
    }

    // The key: the font, the colour, the part shown, then the text.
    const int shownRoom = show == T_SHOW_START ? room : 0;
    const Uint8 header[] = {color.r, color.g, color.b, static_cast<Uint8>(show)};
    m_key.assign(reinterpret_cast<const char*>(&font), sizeof(font));
    m_key.append(reinterpret_cast<const char*>(header), sizeof(header));
    m_key.append(reinterpret_cast<const char*>(&shownRoom), sizeof(shownRoom));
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
    if (!render(font, text, show, shownRoom, entry.image))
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
                        T_IMAGE& image)
{
    if (show == T_SHOW_START)
        return layout(font, text, room, image);
    if (layout(font, text, 0, image) || show != T_SHOW_END || image.w <= 0)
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
        pos += SDL_utils::decodeChar(data + pos, length - pos, code, last);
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

    // Runs. Most of a text is background: rows no glyph reaches are not
    // looked at, and whole words of the others are skipped at once.
    image.rows.reserve(image.h + 1);
    image.runs.reserve(static_cast<std::size_t>(image.h) * m_line.size());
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
    return true;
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
