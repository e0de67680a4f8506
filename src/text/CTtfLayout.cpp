#include "CTtfLayout.h"

#include <algorithm>
#include <cstring>

#include "Ttf_utils.h"
#include "Unicode_utils.h"

namespace
{
// A text shown from its start is laid out up to the first glyph that begins
// this far past its room, so that glyphs reaching back over their
// neighbours are drawn whole.
const int kStartMargin = 32;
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
} // namespace

CTtfLayout::CTtfLayout() : m_glyphFont(NULL), m_nbKernings(0), m_needsFallback(false)
{
    memset(m_lowGlyphs, 0, sizeof(m_lowGlyphs));
}

bool CTtfLayout::needsFallback() const
{
    return m_needsFallback;
}

void CTtfLayout::clear()
{
    m_glyphs.clear();
    memset(m_lowGlyphs, 0, sizeof(m_lowGlyphs));
    m_highGlyphs.clear();
    m_glyphPixels.clear();
    m_kernings.clear();
    m_nbKernings = 0;
    m_glyphFont = NULL;
}

bool CTtfLayout::layout(TTF_Font* font, const std::string& text, const int room,
                        const bool fallbacks, TextImage_utils::T_IMAGE& image)
{
    TextImage_utils::reset(image);
    m_needsFallback = false;
    m_line.clear();
    m_kerning.clear();
    // Glyphs are dropped only here, while no text holds any.
    if (font != m_glyphFont || m_glyphs.size() >= kMaxGlyphs)
    {
        clear();
        m_glyphFont = font;
    }
    int pen = 0;
    int shift = 0;
    if (!collect(font, text, room, fallbacks, pen, shift))
        return false;
    image.origin = shift;
    image.advance = pen;
    return paint(font, image);
}

bool CTtfLayout::collect(TTF_Font* font, const std::string& text, const int room,
                         const bool fallbacks, int& pen, int& shift)
{
    const bool kerning = TTF_GetFontKerning(font) != 0;
    const int limit = room + kStartMargin;
    const char* data = text.data();
    const std::size_t length = text.size();
    bool swapped = false;
    int previous = 0;
    std::size_t pos = 0;
    while (pos < length && data[pos] != '\0')
    {
        Uint16 code = 0;
        bool last = false;
        const std::size_t size = Ttf_utils::decodeChar(data + pos, length - pos, code, last);
        if (size == 4 && fallbacks && pos + 4 <= length &&
            Unicode_utils::needsFallback(data + pos, size, code, true))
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

    return true;
}

bool CTtfLayout::paint(TTF_Font* font, TextImage_utils::T_IMAGE& image)
{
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
    if (image.w <= 0 || image.w > Ttf_utils::kMaxSurfaceWidth || image.h <= 0)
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

    TextImage_utils::buildRuns(image, m_canvas, pitch, top, bottom, m_line.size());
    return true;
}

const CTtfLayout::T_GLYPH* CTtfLayout::glyph(TTF_Font* font, const Uint16 code)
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
    glyph.fallback = (glyph.index == 0 || code >= 0x0590) &&
                     Unicode_utils::needsFallback(NULL, 0, code, glyph.index != 0);
    glyph.yoffset = TTF_FontAscent(font) - maxy;
    glyph.width = 0;
    glyph.rows = 0;
    glyph.pixels = 0;
    if (pixels != NULL)
        keepPixels(pixels, glyph);
    glyph.valid = true;
    return &glyph;
}

void CTtfLayout::keepPixels(SDL_Surface* pixels, T_GLYPH& glyph)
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
                memcpy(&m_glyphPixels[glyph.pixels + static_cast<std::size_t>(row) * glyph.width],
                       static_cast<const Uint8*>(pixels->pixels) + row * pixels->pitch,
                       glyph.width);
        }
        if (lock)
            SDL_UnlockSurface(pixels);
    }
    SDL_FreeSurface(pixels);
}

int CTtfLayout::kerningOf(TTF_Font* font, const int previous, const int index)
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
