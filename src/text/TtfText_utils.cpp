/*
 * Measures and draws text through CTtfFont glyphs, in the way SDL_ttf's unsmoothed rendering does.
 * charsOf decodes the text once into 16-bit characters. forEachGlyph walks those characters,
 * following byte-order marks and adding kerning. sizeOf and renderSolid both use forEachGlyph, so
 * the surface renderSolid allocates matches the pen positions it then draws at. renderGlyphSolid
 * copies a single glyph's bitmap into a surface in the same two-colour palette.
 */
#include "TtfText_utils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Ttf_utils.h"

namespace
{
// After the swapped mark, characters are read byte-swapped until the native mark switches swapping
// off again.
const Uint16 kBomNative = 0xFEFF;
const Uint16 kBomSwapped = 0xFFFE;

// The characters of a text, up to the first one read as zero. Bytes that a
// lead byte announces past the end of the text read as zero.
std::vector<Uint16> charsOf(const char* text)
{
    std::vector<Uint16> chars;
    // Decoding stops at the first zero byte. decodeChar is given the remaining length, so
    // continuation bytes past it read as zero.
    const std::size_t length = strlen(text);
    std::size_t pos = 0;
    while (pos < length)
    {
        Uint16 code = 0;
        bool last = false;
        // pos can pass length when a lead byte announces more bytes than remain; the loop then
        // ends.
        pos += Ttf_utils::decodeChar(text + pos, length - pos, code, last);
        // For example, a lone 0xE0 at the end keeps no payload bits and reads as zero, which ends
        // the text.
        if (code == 0)
            break;
        chars.push_back(code);
    }
    return chars;
}

// Calls visit(glyph, kerning, first) for each glyph of the characters in
// turn, first set for the first one; false when a glyph cannot be loaded.
template <typename VISIT>
bool forEachGlyph(CTtfFont& font, const std::vector<Uint16>& chars, const bool pixels, VISIT visit)
{
    bool swapped = false;
    bool first = true;
    FT_UInt previous = 0;
    for (const Uint16 code : chars)
    {
        // Marks draw nothing and leave previous unchanged, so the glyphs on either side of a mark
        // are still kerned as a pair.
        if (code == kBomNative || code == kBomSwapped)
        {
            swapped = code == kBomSwapped;
            continue;
        }
        const CTtfFont::T_GLYPH* glyph = font.glyph(swapped ? SDL_Swap16(code) : code, pixels);
        // Stopping here leaves the glyphs already visited counted or drawn, so callers discard the
        // result.
        if (glyph == NULL)
            return false;
        int kerning = 0;
        // previous is 0 before the first glyph, so the first glyph is never kerned.
        if (font.kerning() && previous != 0 && glyph->index != 0)
            kerning = font.kerningSize(previous, glyph->index);
        visit(*glyph, kerning, first);
        first = false;
        previous = glyph->index;
    }
    return true;
}

bool sizeOf(CTtfFont& font, const std::vector<Uint16>& chars, int& width, int& height)
{
    // left and right start at 0 and only widen, so the width always covers the pen's start. A
    // single glyph with minx -2, maxx 8 and advance 7 gives left -2, right 8 and a width of 10.
    int pen = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
    const bool loaded = forEachGlyph(
        font, chars, false, [&](const CTtfFont::T_GLYPH& glyph, const int kerning, bool) {
            pen += kerning;
            left = std::min(left, pen + glyph.minx);
            right = std::max(right, pen + std::max(glyph.maxx, glyph.advance));
            pen += glyph.advance;
            bottom = std::min(bottom, glyph.miny);
        });
    if (!loaded)
        return false;
    width = right - left;
    // miny is negative below the baseline. With an ascent of 12, a lowest miny of -5 and a font
    // height of 15, the height is max(17, 15) = 17.
    height = std::max(font.ascent() - bottom, font.height());
    return true;
}

// An 8-bit surface in the colours of a text, colour 0 transparent.
SDL_Surface* textSurface(const int width, const int height, const SDL_Color& color)
{
    // Colour 0 is the inverse of the text colour, so it always differs from colour 1, and the
    // colour key makes it transparent.
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0);
    if (surface == NULL)
        return NULL;
    SDL_Color* colors = surface->format->palette->colors;
    colors[0].r = 255 - color.r;
    colors[0].g = 255 - color.g;
    colors[0].b = 255 - color.b;
    colors[1].r = color.r;
    colors[1].g = color.g;
    colors[1].b = color.b;
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, 0);
    return surface;
}

// ORs the pixels of a glyph into the surface with its left side at column x.
void drawGlyph(const CTtfFont::T_GLYPH& glyph, const int x, SDL_Surface* surface)
{
    Uint8* const pixels = static_cast<Uint8*>(surface->pixels);
    const int size = surface->pitch * surface->h;
    const int columns = std::min(glyph.width, glyph.maxx - glyph.minx);
    for (int row = 0; row < glyph.rows; ++row)
    {
        const int y = row + glyph.yoffset;
        if (y < 0 || y >= surface->h)
            continue;
        // at is a linear offset into the pixel buffer. Columns past the row's end therefore fall
        // into the next row, while the bound by size keeps every write inside the buffer.
        const int at = y * surface->pitch + x;
        const Uint8* from = &glyph.pixels[static_cast<std::size_t>(row) * glyph.pitch];
        for (int col = std::max(0, -at); col < columns && at + col < size; ++col)
            pixels[at + col] |= from[col];
    }
}
} // namespace

bool TtfText_utils::size(CTtfFont& font, const char* text, int& width, int& height)
{
    return sizeOf(font, charsOf(text), width, height);
}

SDL_Surface* TtfText_utils::renderSolid(CTtfFont& font, const char* text, const SDL_Color& color)
{
    const std::vector<Uint16> chars = charsOf(text);
    int width = 0;
    int height = 0;
    // Both a failed measurement and a zero width, such as an empty text or one with only
    // byte-order marks, report the same message.
    if (!sizeOf(font, chars, width, height) || width == 0)
    {
        SDL_SetError("Text has zero width");
        return NULL;
    }
    SDL_Surface* surface = textSurface(width, height, color);
    if (surface == NULL)
        return NULL;
    int pen = 0;
    const bool drawn = forEachGlyph(
        font, chars, true, [&](const CTtfFont::T_GLYPH& glyph, const int kerning, bool first) {
            pen += kerning;
            // Shifting the pen by the first glyph's left overhang puts that overhang at column 0,
            // matching sizeOf's left edge; a minx of -2 moves the pen to 2 and draws from column
            // 0.
            if (first && glyph.minx < 0)
                pen -= glyph.minx;
            drawGlyph(glyph, pen + glyph.minx, surface);
            pen += glyph.advance;
        });
    if (!drawn)
    {
        // The surface is freed before null is returned, so the caller owns a surface only on
        // success.
        SDL_FreeSurface(surface);
        return NULL;
    }
    return surface;
}

SDL_Surface* TtfText_utils::renderGlyphSolid(CTtfFont& font, const Uint16 code,
                                             const SDL_Color& color)
{
    const CTtfFont::T_GLYPH* glyph = font.glyph(code, true);
    if (glyph == NULL)
        return NULL;
    // The surface is sized to the glyph's own bitmap, not to its advance.
    SDL_Surface* surface = textSurface(glyph->width, glyph->rows, color);
    if (surface == NULL)
        return NULL;
    // The glyph's rows are at least as long as the surface's.
    const int bytes = std::min(glyph->pitch, static_cast<int>(surface->pitch));
    for (int row = 0; row < glyph->rows; ++row)
        memcpy(static_cast<Uint8*>(surface->pixels) + row * surface->pitch,
               &glyph->pixels[static_cast<std::size_t>(row) * glyph->pitch], bytes);
    return surface;
}
