#ifndef PICTUREFILES_H
#define PICTUREFILES_H

#include <SDL.h>
#include <functional>
#include <string>
#include <vector>

// Picture files made for the tests with the encoders themselves (libpng,
// libjpeg, giflib) and, for BMP, by hand: each pixel's colour comes from a
// paint function of its position.
namespace PictureFiles
{
struct Rgba
{
    Uint8 r, g, b, a;
};
typedef std::function<Rgba(int x, int y)> T_PAINT;

// Opaque colours.
Rgba rgb(Uint8 r, Uint8 g, Uint8 b);
// Four quadrants: red top left, green top right, blue bottom left, white
// bottom right.
Rgba quadrant(int x, int y, int width, int height);
T_PAINT quadrants(int width, int height);

// 8-bit RGBA (RGB when every pixel is opaque and alpha is false).
void writePng(const std::string& path, int width, int height, const T_PAINT& paint,
              bool interlaced = false, bool alpha = false);
// A palette PNG whose entry transparent (if not -1) is fully transparent.
void writePalettePng(const std::string& path, int width, int height,
                     const std::vector<Rgba>& palette, const std::function<int(int, int)>& index,
                     int transparent = -1);
void writeJpeg(const std::string& path, int width, int height, const T_PAINT& paint,
               bool progressive = false, bool grey = false, int quality = 95);
// A GIF89a screen of screenWidth x screenHeight with one frame at (left,
// top), colours by palette index, the transparent index (if not -1) named
// by a graphic control extension.
void writeGif(const std::string& path, int screenWidth, int screenHeight, int left, int top,
              int width, int height, const std::vector<Rgba>& palette,
              const std::function<int(int, int)>& index, int transparent = -1,
              bool interlaced = false);
// 24 bits per pixel, rows bottom first (or top first: a negative height).
void writeBmp(const std::string& path, int width, int height, const T_PAINT& paint,
              bool topFirst = false);

// A whole file's bytes, and a file made of bytes.
std::string bytesOf(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// The 5-6-5 pixel a colour becomes, and the colour of a 5-6-5 surface's
// pixel widened back (top bits only).
Uint16 pack(const Rgba& color);
Uint16 pixel565(SDL_Surface* surface, int x, int y);
// True when the 5-6-5 pixel is within tolerance of the colour on each of
// its top 5-6-5 bits, compared at 8 bits.
bool near(Uint16 pixel, const Rgba& color, int tolerance);
} // namespace PictureFiles

#endif
