#ifndef TTF_UTILS_H
#define TTF_UTILS_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <string>

// Every text reaches SDL_ttf through here. SDL_ttf reads the continuation
// bytes that a lead byte announces even past the end of a text, so a text
// is handed over followed by zero bytes.
namespace Ttf_utils
{
// Widest surface SDL makes, in pixels.
const int kMaxSurfaceWidth = 16383;

// The text rendered without smoothing on a transparent background. The
// caller frees it; null for an empty text.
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
} // namespace Ttf_utils

#endif
