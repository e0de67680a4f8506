#ifndef BMP_UTILS_H
#define BMP_UTILS_H

#include <SDL.h>
#include <cstdio>

#include "Picture_utils.h"

// BMP pictures for the picture viewer, read by SDL's own BMP reader once
// their header has shown that the image as SDL reads it fits
// Picture_utils::kMaxWorkBytes; then averaged down within the bound.
namespace Bmp_utils
{
// A new 16-bit 5-6-5 surface; null with SDL's error set and the reason in
// result when the picture cannot be had. The file is read from its start.
SDL_Surface* load(FILE* file, Picture_utils::T_LOAD& result);
} // namespace Bmp_utils

#endif
