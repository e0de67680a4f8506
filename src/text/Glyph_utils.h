#ifndef GLYPH_UTILS_H
#define GLYPH_UTILS_H

#include <SDL.h>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// The pixels of a glyph drawn without smoothing, and the parts of it that
// such drawing loses.
//
// The monochrome rasterizer sets a pixel when its centre lies inside the
// outline. A part of a glyph smaller than a pixel that covers no centre,
// as the dots of Arabic letters and some marks do at the list's size,
// vanishes, and two letters that differ only by it look alike. Every part
// (an outer contour of the outline) that leaves no pixel of its own gets
// back the pixel it covers most, so each dot is drawn by at least one
// pixel; glyphs that lose nothing keep their pixels exactly.
namespace Glyph_utils
{
// Pixels of 0 or 1 in rows of width bytes, the top-left one at column
// left, top rows above the baseline (y upward).
struct T_PIXELS
{
    int left;
    int top;
    int width;
    int rows;
    std::vector<Uint8> on;
};

// The pixels of a rendered glyph bitmap (monochrome, or grey taken at half
// coverage) placed at (left, top).
T_PIXELS fromBitmap(const FT_Bitmap& bitmap, const int left, const int top);

// Adds to the pixels of an outline's monochrome rendering the pixel each
// lost outer contour covers most, growing the box when it lies outside.
// Returns the number of pixels added.
int restoreLostParts(FT_Library library, const FT_Outline& outline, T_PIXELS& pixels);
} // namespace Glyph_utils

#endif
