// The picture viewer on the simulated device: a picture opened with the
// buttons, shown fitted and at 1:1, and closed back to the panels.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "E2eHarness.h"

using namespace E2e;

namespace
{
const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};

} // namespace

TEST(Pictures, ViewShowsAPictureFittedAndAtActualSizeAndBCloses)
{
    resetCard();
    // 640x480, its left quarter red and the rest blue, in a file whose name
    // says nothing of what it holds.
    shell("convert -size 640x480 xc:blue -fill red -draw 'rectangle 0,0 159,479' "
          "png:/boot/local/beach");
    Program program;
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return nameOn(shot, kLeftX, 1, "beach", kTextNormal); }));
    tap("Down");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) { return barOn(shot, kLeftX, 1, kBarFocus); }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(shot, "beach:", {"View", "Execute"}, 17 + 15);
    }));
    tap("Control_L");
    // Fitted: halved, the red quarter is the screen's left 80 columns.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.count(0, 0, 80, 240, kRed) == 80 * 240 &&
               shot.count(80, 0, 240, 240, kBlue) == 240 * 240;
    }));
    // A: at 1:1 the view starts on the picture's middle, all blue; left
    // three times brings the red quarter's edge into view.
    tap("Control_L");
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return shot.count(0, 0, 320, 240, kBlue) == 320 * 240; }));
    tap("Left");
    tap("Left");
    tap("Left");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.count(0, 0, 96, 240, kRed) == 96 * 240 &&
               shot.count(96, 0, 224, 240, kBlue) == 224 * 240;
    }));
    // B: back to the panels as they were.
    tap("Alt_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 1, kBarFocus) && nameOn(shot, kLeftX, 1, "beach", kTextNormal);
    }));
    EXPECT_TRUE(program.running());
}
