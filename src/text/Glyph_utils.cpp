#include "Glyph_utils.h"

#include <algorithm>
#include FT_OUTLINE_H
#include FT_BITMAP_H

namespace
{
// Largest box a single contour is rendered in, in pixels a side.
const int kMaxContourSide = 512;

// Twice the signed area of a contour's polygon of points (control points
// included), positive when it turns counter-clockwise with y upward.
double contourArea(const FT_Outline& outline, const int first, const int last)
{
    double area = 0;
    for (int i = first; i <= last; ++i)
    {
        const FT_Vector& a = outline.points[i];
        const FT_Vector& b = outline.points[i == last ? first : i + 1];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area;
}

bool isSet(const Glyph_utils::T_PIXELS& pixels, const int x, const int y)
{
    const int col = x - pixels.left;
    const int row = pixels.top - 1 - y;
    return col >= 0 && col < pixels.width && row >= 0 && row < pixels.rows &&
           pixels.on[static_cast<std::size_t>(row) * pixels.width + col] != 0;
}

// The pixel (x right, y up) that the contour from first to last covers
// most, when no pixel it covers at least half as much is set: the contour
// was lost. False when it was not, or covers nothing.
bool lostPixel(FT_Library library, const FT_Outline& outline, const int first, const int last,
               const Glyph_utils::T_PIXELS& pixels, int& x, int& y)
{
    const int nbPoints = last - first + 1;
    FT_Outline part;
    if (FT_Outline_New(library, nbPoints, 1, &part) != 0)
        return false;
    std::copy(outline.points + first, outline.points + last + 1, part.points);
    std::copy(outline.tags + first, outline.tags + last + 1, part.tags);
    part.contours[0] = static_cast<short>(nbPoints - 1);
    // How the outline is filled; the part keeps its own arrays.
    part.flags = (outline.flags & ~FT_OUTLINE_OWNER) | (part.flags & FT_OUTLINE_OWNER);
    FT_BBox box;
    FT_Outline_Get_CBox(&part, &box);
    const int xMin = static_cast<int>(box.xMin >> 6);
    const int yMin = static_cast<int>(box.yMin >> 6);
    const int width = static_cast<int>((box.xMax + 63) >> 6) - xMin;
    const int rows = static_cast<int>((box.yMax + 63) >> 6) - yMin;
    std::vector<unsigned char> grey;
    if (width > 0 && rows > 0 && width <= kMaxContourSide && rows <= kMaxContourSide)
    {
        grey.assign(static_cast<std::size_t>(width) * rows, 0);
        FT_Outline_Translate(&part, -xMin * 64, -yMin * 64);
        FT_Bitmap target;
        FT_Bitmap_Init(&target);
        target.width = static_cast<unsigned int>(width);
        target.rows = static_cast<unsigned int>(rows);
        target.pitch = width;
        target.buffer = grey.data();
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        target.num_grays = 256;
        if (FT_Outline_Get_Bitmap(library, &part, &target) != 0)
            grey.clear();
    }
    FT_Outline_Done(library, &part);
    if (grey.empty())
        return false;
    const std::size_t darkest = std::max_element(grey.begin(), grey.end()) - grey.begin();
    const int most = grey[darkest];
    if (most == 0)
        return false;
    // Bitmap row r spans y from yMin + rows - 1 - r upward.
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < width; ++c)
        {
            if (2 * grey[static_cast<std::size_t>(r) * width + c] >= most &&
                isSet(pixels, xMin + c, yMin + rows - 1 - r))
                return false;
        }
    }
    x = xMin + static_cast<int>(darkest % width);
    y = yMin + rows - 1 - static_cast<int>(darkest / width);
    return true;
}

// Sets a pixel, growing the box to hold it.
void setPixel(Glyph_utils::T_PIXELS& pixels, const int x, const int y)
{
    const int left = std::min(pixels.left, x);
    const int top = std::max(pixels.top, y + 1);
    const int right = std::max(pixels.left + pixels.width, x + 1);
    const int bottom = std::min(pixels.top - pixels.rows, y);
    if (left != pixels.left || top != pixels.top || right - left != pixels.width ||
        top - bottom != pixels.rows)
    {
        Glyph_utils::T_PIXELS grown = {
            left, top, right - left, top - bottom,
            std::vector<Uint8>(static_cast<std::size_t>(right - left) * (top - bottom), 0)};
        for (int row = 0; row < pixels.rows; ++row)
            std::copy(pixels.on.begin() + static_cast<long>(row) * pixels.width,
                      pixels.on.begin() + static_cast<long>(row + 1) * pixels.width,
                      grown.on.begin() + static_cast<long>(row + top - pixels.top) * grown.width +
                          (pixels.left - left));
        pixels = grown;
    }
    pixels.on[static_cast<std::size_t>(pixels.top - 1 - y) * pixels.width + (x - pixels.left)] = 1;
}
} // namespace

Glyph_utils::T_PIXELS Glyph_utils::fromBitmap(const FT_Bitmap& bitmap, const int left,
                                              const int top)
{
    T_PIXELS pixels = {left, top, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                       std::vector<Uint8>(static_cast<std::size_t>(bitmap.width) * bitmap.rows, 0)};
    for (int row = 0; row < pixels.rows; ++row)
    {
        const unsigned char* bits = bitmap.buffer + row * bitmap.pitch;
        Uint8* to = &pixels.on[static_cast<std::size_t>(row) * pixels.width];
        for (int col = 0; col < pixels.width; ++col)
        {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                to[col] = (bits[col >> 3] >> (7 - (col & 7))) & 1;
            else
                to[col] = bits[col] >= 128 ? 1 : 0;
        }
    }
    return pixels;
}

int Glyph_utils::restoreLostParts(FT_Library library, const FT_Outline& outline, T_PIXELS& pixels)
{
    // Outer contours turn the way the outline is filled; holes the other
    // way, and a hole has no pixels of its own to lose.
    const bool clockwise =
        FT_Outline_Get_Orientation(const_cast<FT_Outline*>(&outline)) == FT_ORIENTATION_TRUETYPE;
    std::vector<std::pair<int, int>> lost;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c)
    {
        const int last = outline.contours[c];
        const double area = contourArea(outline, first, last);
        int x = 0;
        int y = 0;
        if ((clockwise ? area < 0 : area > 0) &&
            lostPixel(library, outline, first, last, pixels, x, y))
            lost.emplace_back(x, y);
        first = last + 1;
    }
    for (const std::pair<int, int>& pixel : lost)
        setPixel(pixels, pixel.first, pixel.second);
    return static_cast<int>(lost.size());
}
