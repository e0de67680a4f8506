// Parts of a glyph that drawing without smoothing loses are given back.
#include <gtest/gtest.h>
#include <vector>

#include "Glyph_utils.h"

#include FT_BITMAP_H
#include FT_OUTLINE_H

namespace
{
// A rectangle from (x0, y0) to (x1, y1) in pixels, y upward; clockwise is
// how TrueType turns outer contours, the other way holes.
struct Rect
{
    double x0, y0, x1, y1;
    bool clockwise;
};

class Outline
{
public:
    explicit Outline(const std::vector<Rect>& rects)
    {
        FT_Init_FreeType(&m_library);
        FT_Outline_New(m_library, static_cast<FT_UInt>(4 * rects.size()),
                       static_cast<FT_Int>(rects.size()), &m_outline);
        for (std::size_t r = 0; r < rects.size(); ++r)
        {
            const Rect& rect = rects[r];
            const FT_Pos x0 = static_cast<FT_Pos>(rect.x0 * 64),
                         y0 = static_cast<FT_Pos>(rect.y0 * 64),
                         x1 = static_cast<FT_Pos>(rect.x1 * 64),
                         y1 = static_cast<FT_Pos>(rect.y1 * 64);
            const FT_Vector clockwise[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
            for (int i = 0; i < 4; ++i)
            {
                m_outline.points[4 * r + i] = clockwise[rect.clockwise ? i : 3 - i];
                m_outline.tags[4 * r + i] = FT_CURVE_TAG_ON;
            }
            m_outline.contours[r] = static_cast<short>(4 * r + 3);
        }
        // As hinted fonts ask: no dropout control, so thin parts vanish.
        m_outline.flags |= FT_OUTLINE_IGNORE_DROPOUTS;
    }
    ~Outline()
    {
        FT_Outline_Done(m_library, &m_outline);
        FT_Done_FreeType(m_library);
    }

    // Rendered without smoothing in a 16 x 16 box at the origin.
    Glyph_utils::T_PIXELS mono()
    {
        std::vector<unsigned char> bits(2 * 16, 0);
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        bitmap.width = 16;
        bitmap.rows = 16;
        bitmap.pitch = 2;
        bitmap.buffer = bits.data();
        bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
        bitmap.num_grays = 2;
        FT_Outline_Get_Bitmap(m_library, &m_outline, &bitmap);
        return Glyph_utils::fromBitmap(bitmap, 0, 16);
    }

    int restore(Glyph_utils::T_PIXELS& pixels)
    {
        return Glyph_utils::restoreLostParts(m_library, m_outline, pixels);
    }

private:
    FT_Library m_library;
    FT_Outline m_outline;
};

int count(const Glyph_utils::T_PIXELS& pixels)
{
    int n = 0;
    for (const Uint8 on : pixels.on)
        n += on;
    return n;
}

bool isSet(const Glyph_utils::T_PIXELS& pixels, int x, int y)
{
    const int col = x - pixels.left;
    const int row = pixels.top - 1 - y;
    return col >= 0 && col < pixels.width && row >= 0 && row < pixels.rows &&
           pixels.on[row * pixels.width + col] != 0;
}
} // namespace

TEST(Glyph_utilsTest, ADotThatCoversNoPixelCentreGetsItsPixelBack)
{
    // A stroke, and a dot of 0.6 by 0.6 pixels below it between centres,
    // most of it in the pixel from (7, 1) to (8, 2).
    Outline glyph({{2, 4, 10, 6, true}, {7.05, 1.0, 7.45, 1.45, true}});
    Glyph_utils::T_PIXELS pixels = glyph.mono();
    ASSERT_EQ(16, count(pixels));
    EXPECT_FALSE(isSet(pixels, 7, 1));
    EXPECT_EQ(1, glyph.restore(pixels));
    EXPECT_EQ(17, count(pixels));
    EXPECT_TRUE(isSet(pixels, 7, 1));
    // Given back once: the dot has its pixel now.
    EXPECT_EQ(0, glyph.restore(pixels));
}

TEST(Glyph_utilsTest, GlyphsThatLoseNothingKeepTheirPixels)
{
    // A ring (its hole turns the other way) and a dot that covers a centre.
    Outline glyph({{1, 1, 9, 9, true}, {3, 3, 7, 7, false}, {11, 11, 12, 12, true}});
    Glyph_utils::T_PIXELS pixels = glyph.mono();
    const std::vector<Uint8> before = pixels.on;
    EXPECT_EQ(0, glyph.restore(pixels));
    EXPECT_EQ(before, pixels.on);
    EXPECT_FALSE(isSet(pixels, 5, 5));
}

TEST(Glyph_utilsTest, APixelOutsideTheBoxGrowsIt)
{
    Glyph_utils::T_PIXELS pixels = {2, 6, 2, 2, {1, 1, 1, 1}};
    // A stroke over those pixels and a lost dot far right and below.
    Outline glyph({{2, 4, 4, 6, true}, {9.1, 0.1, 9.4, 0.4, true}});
    EXPECT_EQ(1, glyph.restore(pixels));
    EXPECT_EQ(2, pixels.left);
    EXPECT_EQ(6, pixels.top);
    EXPECT_EQ(8, pixels.width);
    EXPECT_EQ(6, pixels.rows);
    EXPECT_EQ(5, count(pixels));
    EXPECT_TRUE(isSet(pixels, 9, 0));
    EXPECT_TRUE(isSet(pixels, 3, 5));
}
