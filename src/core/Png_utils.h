#ifndef PNG_UTILS_H
#define PNG_UTILS_H

#include <SDL.h>
#include <cstdio>

#include "Picture_utils.h"

// PNG images read by libpng into the surfaces SDL_image 1.2 makes of them,
// for the device program, which has no SDL_image:
// - a palette image: an 8-bit surface with its palette, its transparent
//   colour as colour key when exactly one colour is transparent and all
//   others opaque;
// - a grey image without transparency: an 8-bit surface with a palette of
//   the 256 greys;
// - others: 24-bit RGB, or 32-bit RGBA when they have alpha or partly
//   transparent colours, bytes in R, G, B(, A) order; an RGB image with one
//   transparent colour has it as colour key.
// 16-bit samples are cut to 8 bits.
namespace Png_utils
{
// Whether the stream, from where it is, starts with the PNG signature; the
// stream is left where it was.
bool isPng(SDL_RWops* stream);

// The image read from the stream; null with SDL's error set when it is not
// a readable PNG image.
SDL_Surface* load(SDL_RWops* stream);

// A picture for the picture viewer (Picture_utils::load): a new 16-bit
// 5-6-5 surface, transparency laid onto black, averaged down within the
// memory bound while the rows are read; null with SDL's error set and the
// reason in result when it cannot be had.
SDL_Surface* loadPicture(FILE* file, Picture_utils::T_LOAD& result);
} // namespace Png_utils

#endif
