#ifndef GIF_UTILS_H
#define GIF_UTILS_H

#include <SDL.h>
#include <cstdio>

#include "Picture_utils.h"

// GIF pictures for the picture viewer, read by giflib: the first frame, on
// the black screen of the GIF's own size, its transparent colour black too.
// The frame is held as colour indices (at most Picture_utils::kMaxWorkBytes)
// while its rows, interlaced or not, arrive; then it is averaged down within
// the bound.
namespace Gif_utils
{
// A new 16-bit 5-6-5 surface; null with SDL's error set and the reason in
// result when the picture cannot be had.
SDL_Surface* load(FILE* file, Picture_utils::T_LOAD& result);
} // namespace Gif_utils

#endif
