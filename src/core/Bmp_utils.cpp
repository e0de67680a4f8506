/*
 * Loads a BMP into a smaller 16-bit picture. The first 30 bytes give the sides and depth, which
 * decide whether SDL's reader may run at all. Each decoded row is then turned into RGB triples and
 * handed to a CRowShrinker, which shrinks the rows by the factor into the new surface.
 */
#include "Bmp_utils.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CRowShrinker.h"

namespace
{
const int kHeaderSize = 30;

// Reads size bytes, least significant first, as an unsigned or two's complement number: FE FF read
// as signed gives 65534 - 65536 = -2.
std::int64_t littleEndian(const unsigned char* bytes, const int size, const bool isSigned)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    if (isSigned && (bytes[size - 1] & 0x80) != 0)
        return static_cast<std::int64_t>(value) - (static_cast<std::int64_t>(1) << (8 * size));
    return static_cast<std::int64_t>(value);
}
} // namespace

SDL_Surface* Bmp_utils::load(FILE* file, Picture_utils::T_LOAD& result)
{
    // Every failure below reports a broken picture, except the size check.
    result = Picture_utils::T_LOAD_BROKEN;
    unsigned char header[kHeaderSize];
    if (fread(header, 1, sizeof(header), file) != sizeof(header))
    {
        SDL_SetError("Couldn't read the BMP image: the header ends too soon");
        return NULL;
    }
    rewind(file);
    // The old header has 16-bit unsigned sides; the others 32-bit signed
    // ones, a negative height for rows stored top first.
    const bool old = littleEndian(header + 14, 4, false) == 12;
    const std::int64_t width = littleEndian(header + 18, old ? 2 : 4, !old);
    const std::int64_t height =
        std::llabs(littleEndian(header + (old ? 20 : 22), old ? 2 : 4, !old));
    const std::int64_t depth = littleEndian(header + (old ? 24 : 28), 2, false);
    if (width <= 0 || height <= 0)
    {
        SDL_SetError("Couldn't read the BMP image: %dx%d pixels", static_cast<int>(width),
                     static_cast<int>(height));
        return NULL;
    }
    // SDL reads depths below 8 bits into bytes.
    const std::uint64_t bytesPerPixel = depth <= 8 ? 1 : static_cast<std::uint64_t>(depth) / 8;
    const int factor = Picture_utils::shrinkFactor(static_cast<std::uint64_t>(width),
                                                   static_cast<std::uint64_t>(height));
    // A zero factor, or a decoded image over the bound, is refused before SDL allocates it:
    // 4000x3000 at 24 bits needs 36,000,000 bytes.
    if (factor == 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * bytesPerPixel >
            Picture_utils::kMaxWorkBytes)
    {
        result = Picture_utils::T_LOAD_TOO_BIG;
        SDL_SetError("too big: %dx%d pixels", static_cast<int>(width), static_cast<int>(height));
        return NULL;
    }
    // With autoclose 0, SDL does not close the file through this stream; SDL_LoadBMP_RW frees the
    // stream itself.
    SDL_RWops* stream = SDL_RWFromFP(file, 0);
    SDL_Surface* image = stream != NULL ? SDL_LoadBMP_RW(stream, 1) : NULL;
    if (image == NULL)
        return NULL;

    // Each side is rounded up: 1001 pixels with a factor of 2 give 501.
    SDL_Surface* picture = Picture_utils::createPicture((image->w + factor - 1) / factor,
                                                        (image->h + factor - 1) / factor);
    if (picture == NULL)
    {
        SDL_FreeSurface(image);
        return NULL;
    }
    CRowShrinker shrinker(picture, image->w, factor);
    std::vector<Uint8> row(3 * static_cast<std::size_t>(image->w));
    const int size = image->format->BytesPerPixel;
    for (int y = 0; y < image->h; ++y)
    {
        const Uint8* in = static_cast<const Uint8*>(image->pixels) + y * image->pitch;
        Uint8* out = &row[0];
        for (int x = 0; x < image->w; ++x, in += size, out += 3)
        {
            Uint32 pixel = 0;
            // The bytes are joined in the order this machine's byte order gives them, so
            // SDL_GetRGB can decode either colour masks or a palette index.
            for (int i = 0; i < size; ++i)
                pixel |= static_cast<Uint32>(in[i])
                         << (SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (size - 1 - i));
            SDL_GetRGB(pixel, image->format, &out[0], &out[1], &out[2]);
        }
        shrinker.addRow(&row[0], 3);
    }
    shrinker.finish();
    SDL_FreeSurface(image);
    result = Picture_utils::T_LOAD_OK;
    return picture;
}
