#ifndef PICTURE_UTILS_H
#define PICTURE_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <string>

// Pictures for the picture viewer: PNG, JPEG, GIF and BMP files, recognised
// by their first bytes whatever their names, decoded by libpng, libjpeg,
// giflib and SDL's own BMP reader into 16-bit 5-6-5 surfaces.
//
// Memory bound. The device has 32 MB of memory and the program alone peaks
// at about 3.7 MB, so a picture may cost at most 12 MiB more:
// - the decoded picture holds at most kMaxPixels = 2,097,152 pixels at 16
//   bits (4 MiB);
// - the decoder's own working memory is capped at kMaxWorkBytes = 8 MiB:
//   libjpeg's pools through max_memory_to_use (it has no backing store, so
//   it fails cleanly instead of growing), the rows of an interlaced PNG, the
//   first frame of a GIF as colour indices, a BMP as SDL reads it.
// A picture of more pixels is decoded scaled down: a JPEG by libjpeg's own
// scaled decoding at 1/2, 1/4 or 1/8, the smallest reduction that fits (a
// 4000x3000 photo shows at 1000x750); the others by averaging squares of
// k x k pixels while the rows are read. Pictures over 64 times the bound
// (8 times each side), progressive JPEGs whose coefficients need more than
// the working memory, and pictures whose decoder would need more, are
// refused as too big.
namespace Picture_utils
{
const std::size_t kMaxPixels = 2097152;
const std::size_t kMaxWorkBytes = 8388608;
const std::uint64_t kMaxSourcePixels = 64 * static_cast<std::uint64_t>(kMaxPixels);

enum T_FORMAT
{
    T_FORMAT_NONE = 0,
    T_FORMAT_PNG,
    T_FORMAT_JPEG,
    T_FORMAT_GIF,
    T_FORMAT_BMP
};

enum T_LOAD
{
    T_LOAD_OK = 0,
    // Over the memory bound even scaled down.
    T_LOAD_TOO_BIG,
    // Unreadable, truncated, damaged, or no picture at all.
    T_LOAD_BROKEN
};

// Bytes of a file's start that formatOf looks at.
const std::size_t kHeadSize = 32;

// The format whose signature the bytes start with: the PNG signature, FF D8
// FF, "GIF87a" or "GIF89a", or "BM" followed by a BMP header that makes sense.
T_FORMAT formatOf(const unsigned char* head, const std::size_t size);
// The format of a regular file by its first bytes; T_FORMAT_NONE for what
// cannot be read and what is not a regular file (never blocks on a pipe).
T_FORMAT formatOf(const std::string& path);

// The picture in a new 16-bit 5-6-5 surface of at most kMaxPixels, owned
// by the caller; null, with the reason in result and a line on the standard
// error stream, when it cannot be had.
SDL_Surface* load(const std::string& path, T_LOAD& result);

// What the user is told when a picture cannot be shown.
const char* message(const T_LOAD result);

// Smallest k such that a width x height picture averaged in squares of k x
// k fits kMaxPixels; 0 when the picture is over kMaxSourcePixels or empty.
int shrinkFactor(const std::uint64_t width, const std::uint64_t height);

// A new 16-bit 5-6-5 surface; null with SDL's error set when it cannot be
// made.
SDL_Surface* createPicture(const int width, const int height);

// Size of the picture fitted into the screen keeping its shape: one side as
// long as the screen's, the other at least 1.
void fittedSize(const int width, const int height, int& fitWidth, int& fitHeight);
// A new screen-sized surface in the picture's format: black, with the
// picture fitted and centred on it, down-scaled by averaging the pixels
// each one covers, enlarged by repeating pixels. Null when it cannot be
// made.
SDL_Surface* fit(SDL_Surface* picture);
} // namespace Picture_utils

#endif
