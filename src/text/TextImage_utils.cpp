#include "TextImage_utils.h"

#include <algorithm>
#include <cstring>

namespace
{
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
// The part of an image drawn and where it goes: columns sx to sx + w - 1
// and rows sy to sy + h - 1 of the image, at (dx, dy).
struct T_BLIT
{
    int sx;
    int sy;
    int w;
    int h;
    int dx;
    int dy;
};

// One axis of a blit as SDL_BlitSurface clips it: the source's first
// pixel s and length n of an image of that size drawn at d, cut first to
// the source rectangle [clipStart, clipStart + clipLength) when there is
// one, then to the destination's bounds [low, low + extent).
inline void clipAxis(const bool clipped, const int clipStart, const int clipLength, const int size,
                     const int low, const int extent, int& s, int& n, int& d)
{
    s = 0;
    n = size;
    if (clipped)
    {
        s = clipStart;
        n = clipLength;
        if (s < 0)
        {
            n += s;
            d -= s;
            s = 0;
        }
        n = std::min(n, size - s);
    }
    int cut = low - d;
    if (cut > 0)
    {
        n -= cut;
        d += cut;
        s += cut;
    }
    cut = d + n - low - extent;
    if (cut > 0)
        n -= cut;
}

// The source and destination rectangles as SDL_BlitSurface clips them;
// false when nothing is left.
inline bool clipBlit(const TextImage_utils::T_IMAGE& image, const Sint16 x, const Sint16 y,
                     const SDL_Rect& bounds, const SDL_Rect* clip, T_BLIT& b)
{
    const bool clipped = clip != NULL;
    b.dx = x;
    b.dy = y;
    clipAxis(clipped, clipped ? clip->x : 0, clipped ? clip->w : 0, image.w, bounds.x, bounds.w,
             b.sx, b.w, b.dx);
    clipAxis(clipped, clipped ? clip->y : 0, clipped ? clip->h : 0, image.h, bounds.y, bounds.h,
             b.sy, b.h, b.dy);
    return b.w > 0 && b.h > 0;
}

// Sets the pixels from begin to end - 1 of a row of the destination.
inline void fillPixels(Uint8* line, const int begin, const int end, const int bpp,
                       const Uint32 pixel)
{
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
} // namespace

void TextImage_utils::reset(T_IMAGE& image)
{
    image.w = 0;
    image.h = 0;
    image.rows.clear();
    image.runs.clear();
}

void TextImage_utils::buildRuns(T_IMAGE& image, const std::vector<Uint8>& canvas, const int pitch,
                                const int top, const int bottom, const std::size_t nbGlyphs)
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
        const Uint8* row = &canvas[static_cast<std::size_t>(y) * pitch];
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

void TextImage_utils::draw(const T_IMAGE* image, const Sint16 x, const Sint16 y,
                           SDL_Surface* destination, const SDL_Rect* clip)
{
    if (image == NULL || destination == NULL)
        return;
    if (image->surface != NULL)
    {
        SDL_Rect part;
        if (clip != NULL)
            part = *clip;
        SDL_Rect at;
        at.x = x;
        at.y = y;
        SDL_BlitSurface(image->surface, clip != NULL ? &part : NULL, destination, &at);
        return;
    }
    T_BLIT blit;
    if (!clipBlit(*image, x, y, destination->clip_rect, clip, blit))
        return;

    const Uint32 pixel =
        SDL_MapRGB(destination->format, image->color.r, image->color.g, image->color.b);
    const int bpp = destination->format->BytesPerPixel;
    if (SDL_MUSTLOCK(destination) && SDL_LockSurface(destination) != 0)
        return;
    const int sx = blit.sx;
    const int right = sx + blit.w;
    for (int row = 0; row < blit.h; ++row)
    {
        const int r = blit.sy + row;
        Uint8* line = static_cast<Uint8*>(destination->pixels) +
                      (blit.dy + row) * destination->pitch + (blit.dx - sx) * bpp;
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
            if (begin < end)
                fillPixels(line, begin, end, bpp, pixel);
        }
    }
    if (SDL_MUSTLOCK(destination))
        SDL_UnlockSurface(destination);
}
