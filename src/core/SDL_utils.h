#ifndef SDL_UTILS_H
#define SDL_UTILS_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <string>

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

// The font at the given point size, or null. The caller closes it.
TTF_Font* loadFont(const std::string& path, const int size);

// Widest surface SDL makes, in pixels.
const int kMaxSurfaceWidth = 16383;

// The text rendered without smoothing on a transparent background. The
// caller frees it; null for an empty text. Every text reaches SDL_ttf
// through here or textSize: SDL_ttf reads the continuation bytes that a lead
// byte announces even past the end of the text, so the text is handed over
// followed by zero bytes.
SDL_Surface* renderText(TTF_Font* font, const std::string& text, const SDL_Color& color);

// Size of the text rendered in the font; false when SDL_ttf cannot lay it
// out.
bool textSize(TTF_Font* font, const std::string& text, int& width, int& height);

// Decodes one character the way SDL_ttf does before it lays a text out: the
// lead byte alone decides how many bytes the character takes, continuation
// bytes are not checked, and the result is cut to 16 bits. Continuation
// bytes past the available ones read as zero. Returns the number of bytes
// the character takes (possibly more than available); last is set when the
// text ends inside the character.
std::size_t decodeChar(const char* text, const std::size_t available, Uint16& code, bool& last);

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
// pleaseWait also shows it at once; it stays until the next redraw.
void drawPleaseWait();
void pleaseWait();

// Draws the window stack from the topmost full-screen window upward.
void renderAll();

// Frees the images and the font, then shuts SDL_ttf and SDL down.
void hastalavista();
} // namespace SDL_utils

#endif
