#ifndef COMMANDER_SDL_IMAGE_H
#define COMMANDER_SDL_IMAGE_H

// The part of SDL_image 1.2's interface that the program uses, for the
// device build (COMMANDER_OWN_TTF), which has no SDL_image: PNG images are
// read by Png_utils, BMP images by SDL itself.
#include <SDL.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define IMG_SetError SDL_SetError
#define IMG_GetError SDL_GetError

    SDL_Surface* IMG_Load(const char* file);
    SDL_Surface* IMG_Load_RW(SDL_RWops* src, int freesrc);

#ifdef __cplusplus
}
#endif

#endif
