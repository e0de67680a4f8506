#include "Png_utils.h"

#include <cstdint>
#include <png.h>
#include <vector>

#include "CRowShrinker.h"

namespace
{
const int kSignatureSize = 8;

void readData(png_structp png, png_bytep data, png_size_t length)
{
    SDL_RWops* stream = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (SDL_RWread(stream, data, 1, static_cast<int>(length)) != static_cast<int>(length))
        png_error(png, "the image ends too soon");
}

// libpng's errors end the reading with SDL's error set.
void failRead(png_structp png, png_const_charp message)
{
    SDL_SetError("Couldn't read the PNG image: %s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// A reader whose errors jump back to the caller's setjmp and whose
// warnings are dropped; false, with SDL's error set, when it cannot be made.
bool startReading(png_structp& png, png_infop& info)
{
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, failRead, ignoreWarning);
    info = png != NULL ? png_create_info_struct(png) : NULL;
    if (info != NULL)
        return true;
    SDL_SetError("Couldn't start reading a PNG image");
    png_destroy_read_struct(&png, NULL, NULL);
    return false;
}

// The one fully transparent entry of a palette whose other entries are all
// opaque; -1 when there is none or the palette has partly transparent ones.
int transparentEntry(png_bytep alphas, const int count)
{
    int entry = -1;
    for (int i = 0; i < count; ++i)
    {
        if (alphas[i] == 0 && entry < 0)
            entry = i;
        else if (alphas[i] != 255)
            return -1;
    }
    return entry;
}

// Asks libpng for samples of 8 bits in the layout of the surface to make,
// and makes it (with its colour key); false when it cannot be made.
bool prepare(png_structp png, png_infop info, SDL_Surface*& surface)
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int type = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, NULL, NULL, NULL);
    png_set_strip_16(png);
    png_set_packing(png);
    int paletteKey = -1;
    bool colorKey = false;
    png_color_16 keyColor = png_color_16();
    if (png_get_valid(png, info, PNG_INFO_tRNS))
    {
        png_bytep alphas = NULL;
        int count = 0;
        png_color_16p values = NULL;
        png_get_tRNS(png, info, &alphas, &count, &values);
        if (type == PNG_COLOR_TYPE_PALETTE)
            paletteKey = transparentEntry(alphas, count);
        colorKey = type == PNG_COLOR_TYPE_RGB;
        if (colorKey)
            keyColor = *values;
        // Others take their transparency as alpha.
        if (paletteKey < 0 && !colorKey)
            png_set_expand(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA ||
        (type == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS)))
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    // Masks of red, green, blue and alpha for all but palette images (those
    // of a grey image only make SDL give it a palette, replaced below).
    Uint32 masks[4] = {0, 0, 0, 0};
    if (type != PNG_COLOR_TYPE_PALETTE || channels > 1)
    {
        for (int i = 0; i < 3 + (channels == 4 ? 1 : 0); ++i)
        {
            const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (channels - 1 - i);
            masks[i] = 0xFFu << shift;
        }
    }
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(width), static_cast<int>(height),
                                   8 * channels, masks[0], masks[1], masks[2], masks[3]);
    if (surface == NULL)
        return false;
    SDL_Palette* palette = surface->format->palette;
    png_colorp entries = NULL;
    int nbEntries = 0;
    if (palette != NULL && type == PNG_COLOR_TYPE_PALETTE &&
        png_get_PLTE(png, info, &entries, &nbEntries) != 0)
    {
        palette->ncolors = nbEntries;
        for (int i = 0; i < nbEntries; ++i)
        {
            palette->colors[i].r = entries[i].red;
            palette->colors[i].g = entries[i].green;
            palette->colors[i].b = entries[i].blue;
        }
    }
    else if (palette != NULL)
    {
        palette->ncolors = 256;
        for (int i = 0; i < 256; ++i)
        {
            palette->colors[i].r = palette->colors[i].g = palette->colors[i].b =
                static_cast<Uint8>(i);
        }
    }
    if (paletteKey >= 0)
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, static_cast<Uint32>(paletteKey));
    if (colorKey)
    {
        const int shift = depth == 16 ? 8 : 0;
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY,
                        SDL_MapRGB(surface->format, static_cast<Uint8>(keyColor.red >> shift),
                                   static_cast<Uint8>(keyColor.green >> shift),
                                   static_cast<Uint8>(keyColor.blue >> shift)));
    }
    return true;
}

// Reads the image into a new surface; false when libpng fails. Holds no
// object that a jump back from libpng's errors would skip.
bool readImage(png_structp png, png_infop info, SDL_RWops* stream, SDL_Surface*& surface,
               std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, stream, readData);
    png_read_info(png, info);
    if (!prepare(png, info, surface))
        return false;
    rows.resize(static_cast<std::size_t>(surface->h));
    for (int row = 0; row < surface->h; ++row)
        rows[row] = static_cast<png_bytep>(surface->pixels) + row * surface->pitch;
    png_read_image(png, rows.data());
    return true;
}
} // namespace

bool Png_utils::isPng(SDL_RWops* stream)
{
    const int start = SDL_RWtell(stream);
    png_byte signature[kSignatureSize];
    const bool read = SDL_RWread(stream, signature, 1, kSignatureSize) == kSignatureSize;
    SDL_RWseek(stream, start, RW_SEEK_SET);
    return read && png_sig_cmp(signature, 0, kSignatureSize) == 0;
}

SDL_Surface* Png_utils::load(SDL_RWops* stream)
{
    if (stream == NULL)
        return NULL;
    png_structp png = NULL;
    png_infop info = NULL;
    if (!startReading(png, info))
        return NULL;
    SDL_Surface* surface = NULL;
    std::vector<png_bytep> rows;
    if (!readImage(png, info, stream, surface, rows))
    {
        SDL_FreeSurface(surface);
        surface = NULL;
    }
    png_destroy_read_struct(&png, &info, NULL);
    return surface;
}

namespace
{
void readFromFile(png_structp png, png_bytep data, png_size_t length)
{
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (fread(data, 1, length, file) != length)
        png_error(png, "the image ends too soon");
}

// Lays the colours onto black by their alpha, in place.
void onBlack(png_bytep row, const png_uint_32 width)
{
    for (png_uint_32 x = 0; x < width; ++x, row += 4)
    {
        const unsigned int alpha = row[3];
        if (alpha == 255)
            continue;
        row[0] = static_cast<png_byte>(row[0] * alpha / 255);
        row[1] = static_cast<png_byte>(row[1] * alpha / 255);
        row[2] = static_cast<png_byte>(row[2] * alpha / 255);
    }
}

// What the picture reader keeps outside the part that libpng may jump out
// of, so that nothing there needs destroying.
struct T_PICTURE_READ
{
    SDL_Surface* surface;
    std::vector<png_byte> row;
    // Every row of an interlaced image, which arrives in seven passes.
    std::vector<png_byte> image;
    std::vector<CRowShrinker> shrinker;
    Picture_utils::T_LOAD result;
};

bool readPicture(png_structp png, png_infop info, FILE* file, T_PICTURE_READ& read)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, file, readFromFile);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int factor = Picture_utils::shrinkFactor(width, height);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // A row costs libpng up to 16 bytes a pixel (the row and the one before,
    // at 16 bits a sample with alpha) and us 4 more; an interlaced image's
    // rows are all held, at 4 bytes a pixel.
    const std::uint64_t rowCost = 20 * static_cast<std::uint64_t>(width);
    const std::uint64_t imageCost = interlaced ? 4 * static_cast<std::uint64_t>(width) * height : 0;
    if (factor == 0 || rowCost > Picture_utils::kMaxWorkBytes ||
        imageCost > Picture_utils::kMaxWorkBytes)
    {
        read.result = Picture_utils::T_LOAD_TOO_BIG;
        SDL_SetError("too big: %ux%u pixels", static_cast<unsigned>(width),
                     static_cast<unsigned>(height));
        return false;
    }
    // Every kind of PNG as 8-bit red, green, blue and alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    read.surface = Picture_utils::createPicture(static_cast<int>((width + factor - 1) / factor),
                                                static_cast<int>((height + factor - 1) / factor));
    if (read.surface == NULL)
        return false;
    read.shrinker.push_back(CRowShrinker(read.surface, static_cast<int>(width), factor));
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(width);
    if (interlaced)
    {
        read.image.resize(rowBytes * height);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, &read.image[y * rowBytes], NULL);
        for (png_uint_32 y = 0; y < height; ++y)
        {
            onBlack(&read.image[y * rowBytes], width);
            read.shrinker[0].addRow(&read.image[y * rowBytes], 4);
        }
    }
    else
    {
        read.row.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y)
        {
            png_read_row(png, &read.row[0], NULL);
            onBlack(&read.row[0], width);
            read.shrinker[0].addRow(&read.row[0], 4);
        }
    }
    read.shrinker[0].finish();
    png_read_end(png, NULL);
    return true;
}
} // namespace

SDL_Surface* Png_utils::loadPicture(FILE* file, Picture_utils::T_LOAD& result)
{
    result = Picture_utils::T_LOAD_BROKEN;
    png_structp png = NULL;
    png_infop info = NULL;
    if (!startReading(png, info))
        return NULL;
    T_PICTURE_READ read;
    read.surface = NULL;
    read.result = Picture_utils::T_LOAD_BROKEN;
    if (readPicture(png, info, file, read))
    {
        result = Picture_utils::T_LOAD_OK;
    }
    else
    {
        result = read.result;
        SDL_FreeSurface(read.surface);
        read.surface = NULL;
    }
    png_destroy_read_struct(&png, &info, NULL);
    return read.surface;
}
