// The program started on the simulated device and browsed with real keys.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "E2eHarness.h"

using namespace E2e;

namespace
{
bool rowEmpty(const Screenshot& shot, int panelX, int row)
{
    return shot.count(panelX, rowTop(row), 150, 15, kWhite) == 150 * 15;
}

class Browse : public testing::Test
{
protected:
    void SetUp() override
    {
        resetCard();
        shell("mkdir -p /boot/local/alpha /boot/local/beta");
        shell("cd /boot/local/alpha && for i in $(seq -w 0 19); do echo $i > f$i; done");
        shell("head -c 1234 /dev/zero > /boot/local/a.txt && touch /boot/local/b.txt");
    }

    // ".." alpha beta a.txt b.txt in both panels, the left one focused.
    static bool startScreen(const Screenshot& shot)
    {
        return barOn(shot, kLeftX, 0, kBarFocus) && barOn(shot, kRightX, 0, kBarNoFocus) &&
               nameOn(shot, kLeftX, 1, "alpha", kTextDir) &&
               nameOn(shot, kRightX, 1, "alpha", kTextDir);
    }
};
} // namespace

TEST_F(Browse, StartsWithBothPanelsOnTheMemoryCard)
{
    Program program;
    ASSERT_TRUE(waitFor(startScreen));
    Screenshot shot;
    for (int x : {kLeftX, kRightX})
    {
        EXPECT_TRUE(shot.showsText(x, 3, "/boot/local", kTextTitle));
        EXPECT_TRUE(nameOn(shot, x, 0, "..", kTextDir));
        EXPECT_TRUE(nameOn(shot, x, 2, "beta", kTextDir));
        EXPECT_TRUE(nameOn(shot, x, 3, "a.txt", kTextNormal));
        EXPECT_TRUE(nameOn(shot, x, 4, "b.txt", kTextNormal));
        EXPECT_TRUE(rowEmpty(shot, x, 5));
        EXPECT_TRUE(shot.showsText(x + 2, 228, "Size:", kTextTitle));
        // ".." is a directory: its size reads "-", ending 156 pixels right.
        EXPECT_TRUE(shot.showsText(x + 156 - textWidth("-"), 228, "-", kTextTitle));
    }
    shot.save(artifact("screenshot.png"));
}

TEST_F(Browse, CursorFocusAndDirectories)
{
    Program program;
    ASSERT_TRUE(waitFor(startScreen));

    // Down to a.txt: its size shows with grouped digits.
    for (int i = 0; i < 3; ++i)
        tap("Down");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 3, kBarFocus) &&
               shot.showsText(kLeftX + 156 - textWidth("1,234"), 228, "1,234", kTextTitle);
    }));

    // Right gives the focus to the right panel, whose cursor is still on "..".
    tap("Right");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kRightX, 0, kBarFocus) && barOn(shot, kLeftX, 3, kBarNoFocus);
    }));
    tap("Left");
    tap("Up");
    tap("Up");
    // A on alpha enters it: 21 entries, more than a screen.
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(kLeftX, 3, "/boot/local/alpha", kTextTitle) &&
               barOn(shot, kLeftX, 0, kBarFocus) && nameOn(shot, kLeftX, 13, "f12", kTextNormal);
    }));
    // A page down moves 13 entries; the next one scrolls the view.
    tap("BackSpace");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 13, kBarFocus) && nameOn(shot, kLeftX, 13, "f12", kTextNormal);
    }));
    tap("BackSpace");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 13, kBarFocus) && nameOn(shot, kLeftX, 13, "f19", kTextNormal) &&
               nameOn(shot, kLeftX, 0, "f06", kTextNormal);
    }));
    // Page up from the last entry, then B back up: the cursor is on alpha.
    tap("Tab");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 0, kBarFocus) && nameOn(shot, kLeftX, 0, "f06", kTextNormal);
    }));
    tap("Alt_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(kLeftX, 3, "/boot/local", kTextTitle) &&
               barOn(shot, kLeftX, 1, kBarFocus) && nameOn(shot, kLeftX, 1, "alpha", kTextDir);
    }));
}

TEST_F(Browse, StartShowsTheHighlightedDirectoryInTheOtherPanel)
{
    Program program;
    ASSERT_TRUE(waitFor(startScreen));
    tap("Down");
    tap("Return");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(kRightX, 3, "/boot/local/alpha", kTextTitle) &&
               nameOn(shot, kRightX, 1, "f00", kTextNormal) &&
               shot.showsText(kLeftX, 3, "/boot/local", kTextTitle) &&
               barOn(shot, kLeftX, 1, kBarFocus);
    }));
}

TEST_F(Browse, HoldingTheMarkKeyMarksEntryAfterEntry)
{
    Program program;
    ASSERT_TRUE(waitFor(startScreen));
    tap("Down");
    tap("Control_L");
    tap("Down");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 1, kBarFocus) && nameOn(shot, kLeftX, 1, "f00", kTextNormal);
    }));
    // One key-down, held: the first mark comes at once, the others from the
    // auto-repeat.
    keyDown("Escape");
    const bool repeated = waitFor(
        [](const Screenshot& shot) { return nameOn(shot, kLeftX, 5, "f04", kTextSelected); });
    keyUp("Escape");
    ASSERT_TRUE(repeated);
    Screenshot shot;
    for (int row = 1; row <= 5; ++row)
        EXPECT_TRUE(shot.count(kLeftX + kNameOffset, 19 + 15 * row, 30, 12, kTextSelected) > 0)
            << "row " << row;
    EXPECT_TRUE(nameOn(shot, kLeftX, 0, "..", kTextDir));
}

TEST(Startup, WithoutADisplayTheProgramSaysSoAndFails)
{
    std::string output;
    EXPECT_EQ(1, runCapturing("cd \"$COMMANDER_ROOT\" && env -u DISPLAY SDL_VIDEODRIVER=x11 "
                              "\"$COMMANDER_BINARY\"",
                              output));
    EXPECT_EQ(0u, output.rfind("SDL_SetVideoMode failed: ", 0)) << output;
    EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n')) << output;
}

TEST(Startup, WithoutItsFontTheProgramStopsWithStatusOne)
{
    // A copy of the resources without the font, as the working directory.
    char pattern[] = "/tmp/commander-nofont-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    shell("cp -r \"$COMMANDER_ROOT/res\" '" + dir + "/' && rm '" + dir + "/res/wy_scorpio.ttf'");
    std::string output;
    const int status =
        runCapturing("cd '" + dir + "' && SDL_VIDEODRIVER=x11 \"$COMMANDER_BINARY\"", output);
    shell("rm -rf '" + dir + "'");
    EXPECT_EQ(1, status);
    EXPECT_EQ(0u, output.rfind("SDL_utils::loadFont: ", 0)) << output;
    EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n')) << output;
}

TEST_F(Browse, WithoutTheUpIconTheParentRowsHaveNoIcon)
{
    char pattern[] = "/tmp/commander-noup-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    shell("cp -r \"$COMMANDER_ROOT/res\" '" + dir + "/' && rm '" + dir + "/res/up.png'");
    {
        Program program(dir);
        ASSERT_TRUE(waitFor(startScreen));
        Screenshot shot;
        // The ".." rows: nothing but the cursor bars where the icon was.
        EXPECT_EQ(14 * 15, shot.count(kLeftX, rowTop(0), 14, 15, kBarFocus));
        EXPECT_EQ(14 * 15, shot.count(kRightX, rowTop(0), 14, 15, kBarNoFocus));
        // The other icons are there: the folder of alpha is not plain white.
        EXPECT_LT(shot.count(kLeftX, rowTop(1), 14, 15, kWhite), 14 * 15);
        const std::string errors = program.standardError();
        EXPECT_EQ(0u, errors.rfind("SDL_utils::loadImage: ", 0)) << errors;
        EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
    }
    shell("rm -rf '" + dir + "'");
}
