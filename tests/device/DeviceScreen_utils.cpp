/*
 * Loads the screen dump with SDL_image, scans it top-down for the first row run of 320 pixels in
 * the frame colour, and blits the 320x240 area starting there into a 24-bit surface saved as a
 * BMP. A second helper compares one screenshot pixel with a colour per component.
 */
#include "DeviceScreen_utils.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>

namespace DeviceScreen_utils
{
bool cutProgramScreen(const std::string& dump, const std::string& picture, int& width, int& height)
{
    SDL_Surface* whole = IMG_Load(dump.c_str());
    if (whole == NULL)
        return false;
    width = whole->w;
    height = whole->h;
    SDL_LockSurface(whole);
    const SDL_PixelFormat* format = whole->format;
    const E2e::Rgb frame = E2e::kFrame;
    auto isFrame = [&](int x, int y) {
        const Uint8* p =
            static_cast<const Uint8*>(whole->pixels) + y * whole->pitch + x * format->BytesPerPixel;
        // Pixels of one byte are read as an index; otherwise the value is built from the first
        // three bytes, least significant first.
        Uint32 value = format->BytesPerPixel == 1 ? *p : (p[0] | p[1] << 8 | p[2] << 16);
        Uint8 r, g, b;
        SDL_GetRGB(value, whole->format, &r, &g, &b);
        // Dropping the bits a 5-6-5 screen loses lets rounded colours match: a frame red of 200
        // matches any red from 200 to 207.
        return r >> 3 == frame.r >> 3 && g >> 2 == frame.g >> 2 && b >> 3 == frame.b >> 3;
    };
    int originX = 0, originY = 0;
    bool found = false;
    // Rows too low to hold 240 lines below them are never tried.
    for (int y = 0; y + 240 <= whole->h && !found; ++y)
        for (int x = 0, run = 0; x < whole->w && !found; ++x)
        {
            run = isFrame(x, y) ? run + 1 : 0;
            if (run == 320 && x - 319 + 320 <= whole->w)
            {
                originX = x - 319;
                originY = y;
                found = true;
            }
        }
    SDL_UnlockSurface(whole);
    // With no run found, the origin stays at 0,0.
    SDL_Surface* cut = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0xff, 0xff00, 0xff0000, 0);
    SDL_Rect from = {static_cast<Sint16>(originX), static_cast<Sint16>(originY), 320, 240};
    SDL_BlitSurface(whole, &from, cut, NULL);
    const bool saved = SDL_SaveBMP(cut, picture.c_str()) == 0;
    SDL_FreeSurface(cut);
    SDL_FreeSurface(whole);
    return saved;
}

bool near(const E2e::Screenshot& shot, int x, int y, const E2e::Rgb& color, int tolerance)
{
    const E2e::Rgb pixel = shot.at(x, y);
    return abs(pixel.r - color.r) <= tolerance && abs(pixel.g - color.g) <= tolerance &&
           abs(pixel.b - color.b) <= tolerance;
}
} // namespace DeviceScreen_utils
