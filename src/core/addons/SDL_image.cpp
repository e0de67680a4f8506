#include "SDL_image.h"

#include "Png_utils.h"

namespace
{
// Whether the stream, from where it is, starts with a BMP file's "BM"; the
// stream is left where it was.
bool isBmp(SDL_RWops* stream)
{
    const int start = SDL_RWtell(stream);
    char magic[2] = {0, 0};
    const bool read = SDL_RWread(stream, magic, 1, 2) == 2;
    SDL_RWseek(stream, start, RW_SEEK_SET);
    return read && magic[0] == 'B' && magic[1] == 'M';
}
} // namespace

SDL_Surface* IMG_Load(const char* file)
{
    SDL_RWops* stream = SDL_RWFromFile(file, "rb");
    return stream != NULL ? IMG_Load_RW(stream, 1) : NULL;
}

SDL_Surface* IMG_Load_RW(SDL_RWops* src, int freesrc)
{
    if (src == NULL)
    {
        SDL_SetError("Passed a NULL data source");
        return NULL;
    }
    SDL_Surface* image = NULL;
    if (Png_utils::isPng(src))
        image = Png_utils::load(src);
    else if (isBmp(src))
        image = SDL_LoadBMP_RW(src, 0);
    else
        SDL_SetError("Unsupported image format");
    if (freesrc)
        SDL_RWclose(src);
    return image;
}
