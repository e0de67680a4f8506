#ifndef JPEG_UTILS_H
#define JPEG_UTILS_H

#include <SDL.h>
#include <cstdio>

#include "Picture_utils.h"

// JPEG pictures for the picture viewer, read by libjpeg within the memory
// bound of Picture_utils: decoded at 1/1, 1/2, 1/4 or 1/8 of their size,
// the largest that fits kMaxPixels, with libjpeg's pools capped at
// kMaxWorkBytes. Its errors come back through our own error manager, never
// by ending the program. A file cut short is broken, even though libjpeg
// would show its missing end as grey.
namespace Jpeg_utils
{
// A new 16-bit 5-6-5 surface; null with SDL's error set and the reason in
// result when the picture cannot be had.
SDL_Surface* load(FILE* file, Picture_utils::T_LOAD& result);
} // namespace Jpeg_utils

#endif
