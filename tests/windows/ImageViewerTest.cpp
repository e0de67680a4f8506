/*
 * Checks the picture viewer by writing pictures into a fresh temporary folder, loading them,
 * rendering them to the 320x240 screen and reading the pixels back. In fitted mode a picture is
 * scaled to the largest size of the same shape and centred, with black around it. LCTRL switches
 * to 1:1, where the arrows move a view over the picture. TAB and BACKSPACE step backward and
 * forward through the file list. They pass over files that are not pictures but stop on broken
 * ones. Presses go through keyPress, held keys through keyHold after TestSupport marks them held,
 * and execute runs the modal loop on queued key-down events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CImageViewer.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "PictureFiles.h"
#include "TestSupport.h"

using namespace PictureFiles;
using TestSupport::countColor;
using TestSupport::mapRGB;
using TestSupport::screenPixel;
using TestSupport::TempDir;

namespace
{
// The result is whether the viewer asks for a redraw, so a false return means the key changed
// nothing.
bool press(CImageViewer& viewer, SDLKey key)
{
    return viewer.keyPress(TestSupport::keyDownEvent(key));
}

// Alpha is dropped, because the screen pixel is compared on red, green and blue only.
Uint32 screenColor(const Rgba& color)
{
    return mapRGB(color.r, color.g, color.b);
}

// A picture whose every pixel tells where it is.
Rgba position(int x, int y)
{
    // Red and green change only every 3 pixels, so blue mixes both coordinates to tell neighbours
    // apart: (3,0) gives (1,64,21). On a 640x480 picture red stays at or below 213 and green at or
    // below 224, so both fit a byte.
    return rgb(static_cast<Uint8>(x / 3), static_cast<Uint8>(64 + y / 3),
               static_cast<Uint8>((x * 7 + y) & 0xFF));
}

// The screen at 1:1 shows the picture's pixels from (viewX, viewY) on,
// placed at (left, top), over a w x h part of the screen.
testing::AssertionResult showsFrom(int viewX, int viewY, int left, int top, int w, int h)
{
    // Sampling every 5th column and 7th row keeps the check quick, and the first mismatch reports
    // both the screen and the picture coordinates.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5)
            if (screenPixel(left + x, top + y) != screenColor(position(viewX + x, viewY + y)))
                return testing::AssertionFailure()
                       << "screen " << left + x << "," << top + y << " is not picture " << viewX + x
                       << "," << viewY + y;
    return testing::AssertionSuccess();
}

// Each test gets its own TempDir, and m_dir / name builds the file paths inside it.
class ImageViewerTest : public testing::Test
{
protected:
    TempDir m_dir;
};
} // namespace

TEST_F(ImageViewerTest, PicturesAreFittedToTheScreenKeepingTheirShape)
{
    const Uint32 black = mapRGB(0, 0, 0);
    writePng(m_dir / "full.png", 640, 480, quadrants(640, 480));
    writePng(m_dir / "wide.png", 640, 240, quadrants(640, 240));
    writePng(m_dir / "tall.png", 120, 240, quadrants(120, 240));
    writePng(m_dir / "small.png", 32, 24, quadrants(32, 24));
    // Worked places: 640x480 halves to 320x240, and 640x240 becomes 320x120 with (240-120)/2 = 60
    // black rows above. 120x240 already fits and is centred at (320-120)/2 = 100. 32x24 is scaled
    // up ten times to fill the screen.
    const struct
    {
        const char* name;
        // The picture's place on the screen.
        int x, y, w, h;
    } cases[] = {
        {"full.png", 0, 0, 320, 240},
        {"wide.png", 0, 60, 320, 120},
        {"tall.png", 100, 0, 120, 240},
        {"small.png", 0, 0, 320, 240},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CImageViewer viewer({m_dir / c.name}, 0);
        ASSERT_TRUE(viewer.getPicture() != nullptr);
        EXPECT_TRUE(viewer.isFullScreen());
        EXPECT_FALSE(viewer.isActualSize());
        // The screen is cleared to a colour that is not black, so the black count proves the
        // viewer paints the area around the picture itself.
        TestSupport::clearScreen(1, 2, 3);
        viewer.render(true);
        // Every quadrant's colour fills its quarter of the picture's place,
        // and the rest of the screen is black.
        const Rgba colors[4] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)};
        for (int q = 0; q < 4; ++q)
        {
            // Quadrants are numbered left to right, then top to bottom: for wide.png, quadrant 3
            // starts at (0+320/2, 60+120/2) = (160, 120).
            const int qx = c.x + (q % 2) * c.w / 2;
            const int qy = c.y + (q / 2) * c.h / 2;
            EXPECT_EQ(c.w / 2 * (c.h / 2), countColor(Globals::g_screen, qx, qy, c.w / 2, c.h / 2,
                                                      screenColor(colors[q])))
                << "quadrant " << q;
        }
        EXPECT_EQ(320 * 240 - c.w * c.h, countColor(Globals::g_screen, 0, 0, 320, 240, black));
    }
}

TEST_F(ImageViewerTest, AShowsThePictureAtActualSizeAndTheArrowsMoveOverIt)
{
    writePng(m_dir / "big.png", 640, 480, position);
    CImageViewer viewer({m_dir / "big.png"}, 0);
    // Fitted, the arrows do nothing.
    EXPECT_FALSE(press(viewer, SDLK_RIGHT));
    EXPECT_TRUE(press(viewer, SDLK_LCTRL));
    ASSERT_TRUE(viewer.isActualSize());
    // The view starts on the picture's middle.
    EXPECT_EQ(160, viewer.getViewX());
    EXPECT_EQ(120, viewer.getViewY());
    viewer.render(true);
    EXPECT_TRUE(showsFrom(160, 120, 0, 0, 320, 240));

    // Each arrow moves the view by 32 pixels: 160+32 = 192 and 120-32 = 88.
    EXPECT_TRUE(press(viewer, SDLK_RIGHT));
    EXPECT_TRUE(press(viewer, SDLK_UP));
    viewer.render(true);
    EXPECT_TRUE(showsFrom(192, 88, 0, 0, 320, 240));

    // Held, the arrow repeats, up to the picture's edge.
    TestSupport::setKeyHeld(SDLK_RIGHT, true);
    // The press moves the view to 224. The repeats reach 256, 288 and 320, which is 640-320, the
    // right edge, so exactly 3 keyHold calls report a move.
    press(viewer, SDLK_RIGHT);
    int moves = 0;
    for (int frame = 0; frame < 30; ++frame)
        moves += viewer.keyHold() ? 1 : 0;
    EXPECT_EQ(3, moves);
    EXPECT_EQ(320, viewer.getViewX());
    TestSupport::setKeyHeld(SDLK_RIGHT, false);
    EXPECT_FALSE(press(viewer, SDLK_RIGHT));
    // Ten presses from 88 pass 56 and 24 and then stay clamped at 0.
    for (int i = 0; i < 10; ++i)
        press(viewer, SDLK_UP);
    EXPECT_EQ(0, viewer.getViewY());
    press(viewer, SDLK_DOWN);
    press(viewer, SDLK_LEFT);
    viewer.render(true);
    EXPECT_TRUE(showsFrom(288, 32, 0, 0, 320, 240));

    // A again: fitted.
    EXPECT_TRUE(press(viewer, SDLK_LCTRL));
    EXPECT_FALSE(viewer.isActualSize());
    viewer.render(true);
    EXPECT_EQ(screenColor(position(0, 0)), screenPixel(0, 0));

    // A picture smaller than the screen stands in its middle at 1:1.
    writePng(m_dir / "small.png", 100, 50, position);
    // A 100x50 picture at 1:1 stands at ((320-100)/2, (240-50)/2) = (110, 95), and the arrows have
    // nothing to scroll.
    CImageViewer small({m_dir / "small.png"}, 0);
    press(small, SDLK_LCTRL);
    EXPECT_FALSE(press(small, SDLK_LEFT));
    EXPECT_FALSE(press(small, SDLK_DOWN));
    small.render(true);
    EXPECT_TRUE(showsFrom(0, 0, 110, 95, 100, 50));
    EXPECT_EQ(320 * 240 - 100 * 50, countColor(Globals::g_screen, 0, 0, 320, 240, mapRGB(0, 0, 0)));
}

TEST_F(ImageViewerTest, LAndRGoThroughTheFolderPassingOverOtherFiles)
{
    writePng(m_dir / "a.png", 64, 48, [](int, int) { return rgb(255, 0, 0); });
    TestSupport::writeFile(m_dir / "notes.txt", "not a picture\n");
    writeGif(m_dir / "b.gif", 64, 48, 0, 0, 64, 48, {rgb(0, 255, 0), rgb(0, 0, 0)},
             [](int, int) { return 0; });
    writeBytes(m_dir / "broken.jpg", std::string("\xFF\xD8\xFF", 3) + "garbage");
    writeBmp(m_dir / "c.bmp", 64, 48, [](int, int) { return rgb(0, 0, 255); });
    const std::vector<std::string> files = {m_dir / "a.png", m_dir / "notes.txt", m_dir / "b.gif",
                                            m_dir / "broken.jpg", m_dir / "c.bmp"};
    CImageViewer viewer(files, 0);
    auto fills = [](const Rgba& color) {
        return countColor(Globals::g_screen, 0, 0, 320, 240, screenColor(color)) == 320 * 240;
    };
    // Stderr is captured while the broken and non-picture files are met, and the captured text is
    // dropped at the end.
    testing::internal::CaptureStderr();
    // R: the GIF, the text file passed over.
    press(viewer, SDLK_LCTRL);
    EXPECT_TRUE(press(viewer, SDLK_BACKSPACE));
    // Index 1, notes.txt, is passed over.
    EXPECT_EQ(2u, viewer.getCurrent());
    EXPECT_FALSE(viewer.isActualSize());
    viewer.render(true);
    EXPECT_TRUE(fills(rgb(0, 255, 0)));

    // The broken JPEG: its name and the reason on a black page.
    EXPECT_TRUE(press(viewer, SDLK_BACKSPACE));
    EXPECT_EQ(3u, viewer.getCurrent());
    // The broken JPEG stays current without a picture, and LCTRL has nothing to switch.
    EXPECT_TRUE(viewer.getPicture() == nullptr);
    EXPECT_EQ(Picture_utils::T_LOAD_BROKEN, viewer.getLoadResult());
    EXPECT_FALSE(press(viewer, SDLK_LCTRL));
    viewer.render(true);
    TTF_Font* font = CResourceManager::instance()->getFont();
    EXPECT_TRUE(TestSupport::textDrawnAt(1, 3, font, "broken.jpg", Globals::g_colorTextTitle));
    const std::string message = "Cannot read picture!";
    // The message is centred on the screen by half its rendered width and half the font height.
    EXPECT_TRUE(TestSupport::textDrawnAt(160 - TestSupport::textWidth(font, message) / 2,
                                         120 - TTF_FontHeight(font) / 2, font, message,
                                         Globals::g_colorTextTitle));
    // Every pixel of the 17-row top band is either the frame colour or title text.
    EXPECT_EQ(320 * 17, countColor(Globals::g_screen, 0, 0, 320, 17, TestSupport::frameColor()) +
                            countColor(Globals::g_screen, 0, 0, 320, 17,
                                       TestSupport::mapColor(Globals::g_colorTextTitle)));

    // On to the BMP, and no further: the last file.
    EXPECT_TRUE(press(viewer, SDLK_BACKSPACE));
    EXPECT_EQ(4u, viewer.getCurrent());
    viewer.render(true);
    EXPECT_TRUE(fills(rgb(0, 0, 255)));
    EXPECT_FALSE(press(viewer, SDLK_BACKSPACE));
    EXPECT_EQ(4u, viewer.getCurrent());

    // L back to the first, and no further.
    EXPECT_TRUE(press(viewer, SDLK_TAB));
    EXPECT_TRUE(press(viewer, SDLK_TAB));
    EXPECT_EQ(2u, viewer.getCurrent());
    EXPECT_TRUE(press(viewer, SDLK_TAB));
    EXPECT_EQ(0u, viewer.getCurrent());
    viewer.render(true);
    EXPECT_TRUE(fills(rgb(255, 0, 0)));
    EXPECT_FALSE(press(viewer, SDLK_TAB));
    EXPECT_EQ(0u, viewer.getCurrent());
    testing::internal::GetCapturedStderr();
}

TEST_F(ImageViewerTest, BClosesTheViewer)
{
    writePng(m_dir / "a.png", 8, 8, quadrants(8, 8));
    // Constructing the viewer pushes it on the window stack and destroying it pops it, which the
    // depth before and after shows.
    const std::size_t depth = Globals::g_windows.size();
    {
        CImageViewer viewer({m_dir / "a.png"}, 0);
        EXPECT_EQ(depth + 1, Globals::g_windows.size());
        // The queued LALT makes execute end with -1.
        TestSupport::pushKeyDown(SDLK_LALT);
        EXPECT_EQ(-1, viewer.execute());
    }
    EXPECT_EQ(depth, Globals::g_windows.size());
}
