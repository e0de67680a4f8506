#include "SDL_utils.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "CTextCache.h"
#include "Globals.h"

SDL_Surface* SDL_utils::createImage(const int width, const int height, const Uint32 pixel)
{
    const SDL_PixelFormat* format = Globals::g_screen->format;
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format->BitsPerPixel, format->Rmask,
                             format->Gmask, format->Bmask, format->Amask);
    if (surface == NULL)
    {
        std::cerr << "SDL_utils::createImage: " << SDL_GetError() << std::endl;
        return NULL;
    }
    SDL_FillRect(surface, NULL, pixel);
    return surface;
}

bool SDL_utils::holdsPixel(SDL_Surface* surface, const Uint32 pixel)
{
    const int bpp = surface->format->BytesPerPixel;
    if (SDL_LockSurface(surface) != 0)
        return true;
    bool found = false;
    for (int y = 0; y < surface->h && !found; ++y)
    {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w && !found; ++x)
        {
            const Uint8* at = row + x * bpp;
            Uint32 value = 0;
            if (bpp == 1)
                value = *at;
            else if (bpp == 2)
                value = *reinterpret_cast<const Uint16*>(at);
            else if (bpp == 4)
                value = *reinterpret_cast<const Uint32*>(at);
            else if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
                value = at[0] | at[1] << 8 | at[2] << 16;
            else
                value = at[0] << 16 | at[1] << 8 | at[2];
            found = value == pixel;
        }
    }
    SDL_UnlockSurface(surface);
    return found;
}

SDL_Surface* SDL_utils::loadImage(const std::string& path)
{
    SDL_Surface* converted = NULL;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded != NULL)
    {
        converted = SDL_DisplayFormat(loaded);
        SDL_FreeSurface(loaded);
    }
    if (converted == NULL)
    {
        std::cerr << "SDL_utils::loadImage: " << SDL_GetError() << std::endl;
        return NULL;
    }
    // Run-length encoded, a blit copies the opaque runs instead of testing
    // every pixel against the key. An image with no pixel of the key's
    // colour (the background) draws the same without it, and then a blit
    // copies whole rows.
    const Uint32 key = SDL_MapRGB(converted->format, 255, 0, 255);
    if (holdsPixel(converted, key))
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
    return converted;
}

namespace
{
// Frees the copy of a font file that a memory stream reads from, then the
// stream.
int closeFontFile(SDL_RWops* stream)
{
    free(stream->hidden.mem.base);
    SDL_FreeRW(stream);
    return 0;
}

// The whole file in memory, as a stream that frees it when it is closed;
// null with SDL's error set on failure.
SDL_RWops* readFontFile(const std::string& path)
{
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == NULL)
        return NULL;
    const int size = SDL_RWseek(file, 0, RW_SEEK_END);
    Uint8* bytes = size > 0 ? static_cast<Uint8*>(malloc(size)) : NULL;
    const bool read = bytes != NULL && SDL_RWseek(file, 0, RW_SEEK_SET) == 0 &&
                      SDL_RWread(file, bytes, size, 1) == 1;
    SDL_RWclose(file);
    SDL_RWops* stream = read ? SDL_RWFromConstMem(bytes, size) : NULL;
    if (stream == NULL)
    {
        free(bytes);
        SDL_SetError("Couldn't read %s", path.c_str());
        return NULL;
    }
    stream->close = closeFontFile;
    return stream;
}
} // namespace

TTF_Font* SDL_utils::loadFont(const std::string& path, const int size)
{
    // SDL_ttf reads every glyph it loads through a seek and a read of its
    // stream: from the file these are system calls, from memory copies.
    SDL_RWops* stream = readFontFile(path);
    TTF_Font* font = stream != NULL ? TTF_OpenFontRW(stream, 1, size) : NULL;
    if (font == NULL)
    {
        std::cerr << "SDL_utils::loadFont: " << SDL_GetError() << std::endl;
        return NULL;
    }
    // Solid rendering with the default hinting breaks round glyphs on current
    // FreeType; monochrome hinting draws them whole.
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    return font;
}

void SDL_utils::applySurface(const Sint16 x, const Sint16 y, SDL_Surface* source,
                             SDL_Surface* destination, SDL_Rect* clip)
{
    SDL_Rect offset;
    offset.x = x;
    offset.y = y;
    SDL_BlitSurface(source, clip, destination, &offset);
}

void SDL_utils::applySolid(const Sint16 x, const Sint16 y, SDL_Surface* source,
                           SDL_Surface* destination)
{
    if (source == NULL || destination == NULL)
        return;
    const int bpp = destination->format->BytesPerPixel;
    if ((bpp != 2 && bpp != 4) || source->format->BytesPerPixel != bpp || source->w <= 0 ||
        source->h <= 0 || SDL_MUSTLOCK(source))
    {
        applySurface(x, y, source, destination);
        return;
    }
    // Clipped as SDL_BlitSurface clips it.
    const SDL_Rect& bounds = destination->clip_rect;
    const int left = std::max<int>(x, bounds.x);
    const int top = std::max<int>(y, bounds.y);
    const int right = std::min<int>(x + source->w, bounds.x + bounds.w);
    const int bottom = std::min<int>(y + source->h, bounds.y + bounds.h);
    if (left >= right || top >= bottom)
        return;
    if (SDL_MUSTLOCK(destination) && SDL_LockSurface(destination) != 0)
        return;
    // The first row is its colour repeated over eight bytes, written eight
    // bytes at a time; the others are copies of it.
    Uint64 word;
    if (bpp == 2)
        word = 0x0001000100010001ULL * *static_cast<const Uint16*>(source->pixels);
    else
        word = 0x0000000100000001ULL * *static_cast<const Uint32*>(source->pixels);
    const int bytes = (right - left) * bpp;
    Uint8* const first =
        static_cast<Uint8*>(destination->pixels) + top * destination->pitch + left * bpp;
    int n = 0;
    for (; n + 8 <= bytes; n += 8)
        memcpy(first + n, &word, sizeof(word));
    memcpy(first + n, &word, bytes - n);
    for (int row = top + 1; row < bottom; ++row)
        memcpy(first + (row - top) * destination->pitch, first, bytes);
    if (SDL_MUSTLOCK(destination))
        SDL_UnlockSurface(destination);
}

void SDL_utils::applyText(const Sint16 x, const Sint16 y, SDL_Surface* destination, TTF_Font* font,
                          const std::string& text, const SDL_Color& color, const T_TEXT_ALIGN align)
{
    const CTextCache::T_IMAGE* image = CTextCache::instance()->get(font, text, color);
    if (image == NULL)
        return;
    switch (align)
    {
    case T_TEXT_ALIGN_LEFT:
        CTextCache::draw(image, x, y, destination);
        break;
    case T_TEXT_ALIGN_RIGHT:
        CTextCache::draw(image, x - image->w, y, destination);
        break;
    case T_TEXT_ALIGN_CENTER:
        CTextCache::draw(image, x - image->w / 2, y, destination);
        break;
    default:
        break;
    }
}
