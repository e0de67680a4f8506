/*
 * Finds a picture's format from its first bytes and passes the open file to that format's loader.
 * load and formatOf open only regular files, through openRegular, and test up to kHeadSize bytes
 * with formatOf. The loaders use shrinkFactor and createPicture. fit scales a loaded 16-bit
 * surface into a new black surface of screen size, centred, with the size from fittedSize.
 */
#include "Picture_utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Bmp_utils.h"
#include "Gif_utils.h"
#include "Jpeg_utils.h"
#include "Png_utils.h"
#include "Screen.h"

namespace
{
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The first byte is the least significant: {0x34, 0x12} with size 2 gives 0x1234.
unsigned int littleEndian(const unsigned char* bytes, const int size)
{
    unsigned int value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// "BM", then a file header and the start of an information header that a
// BMP file could have: a known header size, one plane, a known depth.
bool isBmp(const unsigned char* head, const std::size_t size)
{
    // 30 bytes reach the planes and depth of the longer headers. The pixel offset is at 10 and the
    // header size at 14.
    if (size < 30 || head[0] != 'B' || head[1] != 'M')
        return false;
    const unsigned int headerSize = littleEndian(head + 14, 4);
    const unsigned int offset = littleEndian(head + 10, 4);
    unsigned int planes = 0;
    unsigned int depth = 0;
    // A 12-byte header has 2-byte width and height, so its planes and depth come 4 bytes earlier
    // than in the other headers.
    if (headerSize == 12)
    {
        planes = littleEndian(head + 22, 2);
        depth = littleEndian(head + 24, 2);
    }
    else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
             headerSize == 108 || headerSize == 124)
    {
        planes = littleEndian(head + 26, 2);
        depth = littleEndian(head + 28, 2);
    }
    else
    {
        return false;
    }
    // The pixel data must start after both headers: with a 40-byte header, the offset must be 54
    // or more.
    return planes == 1 && offset >= 14 + headerSize &&
           (depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
}

// The file opened for reading when it is a regular file. A pipe or a
// device is not opened at all (opening some acts on them), and what was
// opened is checked again; the open never blocks.
FILE* openRegular(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return NULL;
    // O_NONBLOCK keeps the open from hanging if the path was swapped for a FIFO after stat. fstat
    // then checks what was actually opened.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return NULL;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return NULL;
    }
    // The descriptor blocks again for the loaders' ordinary reads.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    // On success the FILE owns the descriptor, and fclose closes it.
    if (file == NULL)
        close(fd);
    return file;
}

// Red, green and blue of a 5-6-5 pixel, widened to 8 bits.
inline void unpack(const Uint16 pixel, Uint32& r, Uint32& g, Uint32& b)
{
    // Each field is widened so its largest value gives 255: red 31 gives 255, and 16 gives 131.
    r = ((pixel >> 11) & 0x1F) * 255 / 31;
    g = ((pixel >> 5) & 0x3F) * 255 / 63;
    b = (pixel & 0x1F) * 255 / 31;
}
} // namespace

Picture_utils::T_FORMAT Picture_utils::formatOf(const unsigned char* head, const std::size_t size)
{
    // The formats are tested in order. The size tests let a short head fall through to the next
    // format and, at the end, to none.
    if (size >= sizeof(kPngSignature) && memcmp(head, kPngSignature, sizeof(kPngSignature)) == 0)
        return T_FORMAT_PNG;
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return T_FORMAT_JPEG;
    if (size >= 6 && (memcmp(head, "GIF87a", 6) == 0 || memcmp(head, "GIF89a", 6) == 0))
        return T_FORMAT_GIF;
    if (isBmp(head, size))
        return T_FORMAT_BMP;
    return T_FORMAT_NONE;
}

Picture_utils::T_FORMAT Picture_utils::formatOf(const std::string& path)
{
    FILE* file = openRegular(path);
    if (file == NULL)
        return T_FORMAT_NONE;
    unsigned char head[kHeadSize];
    const std::size_t size = fread(head, 1, sizeof(head), file);
    fclose(file);
    return formatOf(head, size);
}

SDL_Surface* Picture_utils::load(const std::string& path, T_LOAD& result)
{
    result = T_LOAD_BROKEN;
    SDL_Surface* picture = NULL;
    FILE* file = openRegular(path);
    if (file == NULL)
    {
        SDL_SetError("cannot open it");
    }
    else
    {
        unsigned char head[kHeadSize];
        const std::size_t size = fread(head, 1, sizeof(head), file);
        // The loader reads from the start of the file, header included.
        rewind(file);
        switch (formatOf(head, size))
        {
        case T_FORMAT_PNG:
            picture = Png_utils::loadPicture(file, result);
            break;
        case T_FORMAT_JPEG:
            picture = Jpeg_utils::load(file, result);
            break;
        case T_FORMAT_GIF:
            picture = Gif_utils::load(file, result);
            break;
        case T_FORMAT_BMP:
            picture = Bmp_utils::load(file, result);
            break;
        default:
            SDL_SetError("not a picture");
            break;
        }
        // The loaders leave the file open, and it is closed here.
        fclose(file);
    }
    if (picture == NULL)
    {
        // This keeps the rule that a null picture never comes back with T_LOAD_OK.
        if (result == T_LOAD_OK)
            result = T_LOAD_BROKEN;
        std::cerr << "Picture_utils::load: " << SDL_GetError() << ": " << path << std::endl;
    }
    return picture;
}

const char* Picture_utils::message(const T_LOAD result)
{
    return result == T_LOAD_TOO_BIG ? "Picture is too big!" : "Cannot read picture!";
}

int Picture_utils::shrinkFactor(const std::uint64_t width, const std::uint64_t height)
{
    // Each side is checked alone before the product, which bounds the multiplication. 0 means
    // empty or too big.
    if (width == 0 || height == 0 || width > kMaxSourcePixels || height > kMaxSourcePixels ||
        width * height > kMaxSourcePixels)
        return 0;
    std::uint64_t factor = 1;
    // This finds the smallest factor whose rounded-up size fits kMaxPixels: factor 2 turns 5x3
    // into 3x2.
    while (((width + factor - 1) / factor) * ((height + factor - 1) / factor) > kMaxPixels)
        ++factor;
    return static_cast<int>(factor);
}

SDL_Surface* Picture_utils::createPicture(const int width, const int height)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
}

void Picture_utils::fittedSize(const int width, const int height, int& fitWidth, int& fitHeight)
{
    const std::uint64_t w = static_cast<std::uint64_t>(std::max(width, 1));
    const std::uint64_t h = static_cast<std::uint64_t>(std::max(height, 1));
    // The aspect ratios are compared by cross-multiplying. A picture at least as wide as the
    // screen's shape fills its width and gets a rounded height; a taller one fills the height.
    if (w * Screen::kHeight >= h * Screen::kWidth)
    {
        fitWidth = Screen::kWidth;
        fitHeight = static_cast<int>((h * Screen::kWidth + w / 2) / w);
    }
    else
    {
        fitHeight = Screen::kHeight;
        fitWidth = static_cast<int>((w * Screen::kHeight + h / 2) / h);
    }
    fitWidth = std::max(fitWidth, 1);
    fitHeight = std::max(fitHeight, 1);
}

// Each target pixel covers the source pixels from floor(t * source / target)
// up to (not including) floor((t + 1) * source / target), at least one: the
// average of a box when shrinking, the nearest pixel when enlarging. The
// sums of a target row are gathered over the source rows it covers.
SDL_Surface* Picture_utils::fit(SDL_Surface* picture)
{
    // Pixels are read as Uint16 rows at picture->pitch, so only 2-byte pixels are taken.
    if (picture == NULL || picture->format->BytesPerPixel != 2)
        return NULL;
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, Screen::kWidth, Screen::kHeight, 16,
                                               picture->format->Rmask, picture->format->Gmask,
                                               picture->format->Bmask, 0);
    if (screen == NULL)
        return NULL;
    // The black fill gives the bars around a picture of another shape.
    SDL_FillRect(screen, NULL, 0);
    int fitWidth = 0;
    int fitHeight = 0;
    fittedSize(picture->w, picture->h, fitWidth, fitHeight);
    const int left = (Screen::kWidth - fitWidth) / 2;
    const int top = (Screen::kHeight - fitHeight) / 2;
    const std::uint64_t sw = static_cast<std::uint64_t>(picture->w);
    const std::uint64_t sh = static_cast<std::uint64_t>(picture->h);

    // Source columns where every target column starts, and one past the end.
    std::vector<int> columns(static_cast<std::size_t>(fitWidth) + 1);
    // Source 5 wide into 2 gives 0, 2, 5, that is columns 0-1 then 2-4. Source 2 into 5 gives 0,
    // 0, 0, 1, 1, 2, and the at-least-one rule picks columns 0, 0, 0, 1, 1.
    for (int t = 0; t <= fitWidth; ++t)
        columns[t] = static_cast<int>(t * sw / fitWidth);
    std::vector<Uint32> sums(3 * static_cast<std::size_t>(fitWidth));
    for (int ty = 0; ty < fitHeight; ++ty)
    {
        const int y0 = static_cast<int>(ty * sh / fitHeight);
        const int y1 = std::max(y0 + 1, static_cast<int>((ty + 1) * sh / fitHeight));
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y)
        {
            const Uint16* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
            for (int tx = 0; tx < fitWidth; ++tx)
            {
                const int x1 = std::max(columns[tx] + 1, columns[tx + 1]);
                for (int x = columns[tx]; x < x1; ++x)
                {
                    Uint32 r, g, b;
                    unpack(row[x], r, g, b);
                    sums[3 * tx] += r;
                    sums[3 * tx + 1] += g;
                    sums[3 * tx + 2] += b;
                }
            }
        }
        Uint16* out = reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) +
                                                (top + ty) * screen->pitch) +
                      left;
        for (int tx = 0; tx < fitWidth; ++tx)
        {
            // The count is the same box the sums covered, and count / 2 rounds the average.
            const Uint32 count =
                static_cast<Uint32>((y1 - y0) * std::max(1, columns[tx + 1] - columns[tx]));
            const Uint32 r = (sums[3 * tx] + count / 2) / count;
            const Uint32 g = (sums[3 * tx + 1] + count / 2) / count;
            const Uint32 b = (sums[3 * tx + 2] + count / 2) / count;
            // The colour is packed back to 5-6-5 by dropping low bits, so 255 returns to 31.
            out[tx] = static_cast<Uint16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    }
    return screen;
}
