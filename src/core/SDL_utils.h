#ifndef SDL_UTILS_H
#define SDL_UTILS_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <string>

#include "Ttf_utils.h"

// Small drawing helpers; they draw on Globals::g_screen unless told otherwise.
namespace SDL_utils
{
// Meaning of the x coordinate given to applyText.
enum T_TEXT_ALIGN
{
    T_TEXT_ALIGN_LEFT = 0,
    T_TEXT_ALIGN_RIGHT,
    T_TEXT_ALIGN_CENTER
};

// A new surface in the screen's format, filled with an already mapped pixel
// value; null on failure. The caller frees it.
SDL_Surface* createImage(const int width, const int height, const Uint32 pixel);

// A PNG converted to the display format, magenta made transparent; null on
// failure. The caller frees it.
SDL_Surface* loadImage(const std::string& path);
// True when some pixel of the surface has that value (true also when the
// pixels cannot be read).
bool holdsPixel(SDL_Surface* surface, const Uint32 pixel);

// The font at the given point size, or null. The caller closes it.
TTF_Font* loadFont(const std::string& path, const int size);

// Rendering and measuring texts with SDL_ttf, and decoding characters as it
// does: see Ttf_utils.
using Ttf_utils::decodeChar;
using Ttf_utils::kMaxSurfaceWidth;
using Ttf_utils::renderText;
using Ttf_utils::textSize;

// Blits the clip rectangle of the source (all of it when clip is null) with
// its top-left corner at (x, y).
void applySurface(const Sint16 x, const Sint16 y, SDL_Surface* source, SDL_Surface* destination,
                  SDL_Rect* clip = NULL);

// Draws a surface of one colour, in the destination's format and without a
// colour key or alpha, as applySurface draws it, by filling its rectangle
// with its colour.
void applySolid(const Sint16 x, const Sint16 y, SDL_Surface* source, SDL_Surface* destination);

// Blits a text kept by CTextCache; y is its top edge, x is placed by align.
void applyText(const Sint16 x, const Sint16 y, SDL_Surface* destination, TTF_Font* font,
               const std::string& text, const SDL_Color& color, const T_TEXT_ALIGN align);

// Draws the "Please wait..." notice in the middle of the screen, and
// pleaseWait also shows it at once; it stays until the next redraw. Defined
// with the resource manager, whose font they draw with.
void drawPleaseWait();
void pleaseWait();

// Draws the window stack from the topmost full-screen window upward.
// Defined with the window stack (CWindow.cpp).
void renderAll();

// Frees the images and the font, then shuts SDL_ttf and SDL down. Defined
// with the resource manager, whose resources go first.
void hastalavista();
} // namespace SDL_utils

#endif
