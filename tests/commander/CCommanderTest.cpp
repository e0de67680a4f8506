#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CCommander.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
const int kLeft = 1;
const int kRight = 162;

std::string numbered(const std::string& prefix, int i)
{
    return prefix + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
}

// The commander is checked through what it draws: the cursor bars, the
// names in the rows and the path titles of both panels.
class CCommanderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Globals::g_windows.empty());
        m_font = CResourceManager::instance()->getFont();
        ASSERT_NE(nullptr, m_font);
        SDL_Surface* folder =
            CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_FOLDER);
        ASSERT_NE(nullptr, folder);
        m_nameOffset = folder->w + 2;
    }

    void TearDown() override { EXPECT_TRUE(Globals::g_windows.empty()); }

    static bool press(CCommander& commander, SDLKey key)
    {
        return commander.keyPress(keyDownEvent(key));
    }

    // Row (0 to 13) of a panel's cursor bar in the last drawing, or -1;
    // focused tells which bar it is.
    static int cursorRow(int x, bool& focused)
    {
        for (int row = 0; row < 14; ++row)
        {
            const Uint32 pixel = screenPixel(x - 1, 17 + 15 * row);
            if (pixel == mapRGB(232, 152, 80) || pixel == mapRGB(232, 201, 173))
            {
                focused = pixel == mapRGB(232, 152, 80);
                return row;
            }
        }
        return -1;
    }

    // Cursor row of a panel, which must show the bar of the given focus.
    static int cursorRow(int x, bool expectFocus, const char* what)
    {
        bool focused = false;
        const int row = cursorRow(x, focused);
        EXPECT_EQ(expectFocus, focused) << what;
        return row;
    }

    bool shows(int x, int row, const std::string& name,
               const SDL_Color& color = Globals::g_colorTextNormal) const
    {
        return textDrawnAt(x + m_nameOffset, 19 + 15 * row, m_font, name, color);
    }

    bool showsDir(int x, int row, const std::string& name) const
    {
        return shows(x, row, name, Globals::g_colorTextDir);
    }

    // The path title of a panel: its right end when it is too wide.
    bool titleIs(int x, const std::string& path) const
    {
        const int w = textWidth(m_font, path);
        return w > 158 ? textDrawnAt(x, 3, m_font, path, Globals::g_colorTextTitle, w - 158, 158)
                       : textDrawnAt(x, 3, m_font, path, Globals::g_colorTextTitle);
    }

    TTF_Font* m_font = nullptr;
    int m_nameOffset = 0;
    TempDir m_left;
    TempDir m_right;
};

TEST_F(CCommanderTest, StartsWithBothPanelsAndTheFocusOnTheLeft)
{
    writeFile(m_left / "left_file");
    writeFile(m_right / "right_file");
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_EQ(1u, Globals::g_windows.size());
    EXPECT_TRUE(commander.isFullScreen());
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    EXPECT_TRUE(titleIs(kRight, m_right.path()));
    EXPECT_TRUE(shows(kLeft, 1, "left_file"));
    EXPECT_TRUE(shows(kRight, 1, "right_file"));
    EXPECT_EQ(0, cursorRow(kLeft, true, "left"));
    EXPECT_EQ(0, cursorRow(kRight, false, "right"));
    // Without the focus, for a window above it, both bars are unfocused.
    commander.render(false);
    EXPECT_EQ(0, cursorRow(kLeft, false, "left"));
    EXPECT_EQ(0, cursorRow(kRight, false, "right"));
}

TEST_F(CCommanderTest, LeftAndRightMoveTheFocus)
{
    writeFile(m_left / "a");
    writeFile(m_right / "b");
    CCommander commander(m_left.path(), m_right.path());
    EXPECT_FALSE(press(commander, SDLK_LEFT));
    EXPECT_TRUE(press(commander, SDLK_RIGHT));
    commander.render(true);
    EXPECT_EQ(0, cursorRow(kLeft, false, "left"));
    EXPECT_EQ(0, cursorRow(kRight, true, "right"));
    EXPECT_FALSE(press(commander, SDLK_RIGHT));
    // The cursor keys now move the right panel only.
    EXPECT_TRUE(press(commander, SDLK_DOWN));
    commander.render(true);
    EXPECT_EQ(0, cursorRow(kLeft, false, "left"));
    EXPECT_EQ(1, cursorRow(kRight, true, "right"));
    EXPECT_TRUE(press(commander, SDLK_LEFT));
    EXPECT_FALSE(press(commander, SDLK_LEFT));
    EXPECT_TRUE(press(commander, SDLK_DOWN));
    commander.render(true);
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
    EXPECT_EQ(1, cursorRow(kRight, false, "right"));
}

TEST_F(CCommanderTest, ReturnReachesThePanelWithoutFocusAfterEachSwitch)
{
    CCommander commander(m_left.path(), m_right.path());
    // From the right panel: the left one follows.
    ASSERT_TRUE(press(commander, SDLK_RIGHT));
    EXPECT_TRUE(press(commander, SDLK_RETURN));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_right.path()));
    EXPECT_TRUE(titleIs(kRight, m_right.path()));
    // Back on the left, which goes up a level: the right one follows it.
    ASSERT_TRUE(press(commander, SDLK_LEFT));
    ASSERT_TRUE(press(commander, SDLK_LALT));
    while (press(commander, SDLK_UP))
    {
    }
    const std::string parent = m_right.path().substr(0, m_right.path().rfind('/'));
    EXPECT_TRUE(press(commander, SDLK_RETURN));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, parent));
    EXPECT_TRUE(titleIs(kRight, parent));
    EXPECT_EQ(0, cursorRow(kLeft, true, "left"));
    EXPECT_EQ(0, cursorRow(kRight, false, "right"));
}

TEST_F(CCommanderTest, CursorAndPageKeysMoveTheFocusedPanel)
{
    for (int i = 0; i < 30; ++i)
        writeFile(m_left / numbered("f", i));
    CCommander commander(m_left.path(), m_right.path());
    struct Step
    {
        SDLKey key;
        bool redraw;
        int row;
        const char* firstRow; // name on the first row
    } steps[] = {
        {SDLK_UP, false, 0, ".."},          {SDLK_DOWN, true, 1, ".."},
        {SDLK_BACKSPACE, true, 13, "f00"}, // index 14, view from 1
        {SDLK_BACKSPACE, true, 13, "f13"}, // index 27, view from 14
        {SDLK_BACKSPACE, true, 13, "f16"}, // index 30, the last
        {SDLK_BACKSPACE, false, 13, "f16"}, {SDLK_DOWN, false, 13, "f16"},
        {SDLK_TAB, true, 0, "f16"}, // index 17
        {SDLK_UP, true, 0, "f15"},  // index 16
        {SDLK_TAB, true, 0, "f02"}, // index 3
        {SDLK_TAB, true, 0, ".."},          {SDLK_TAB, false, 0, ".."},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.redraw, press(commander, step.key)) << step.key << " " << step.firstRow;
        commander.render(true);
        EXPECT_EQ(step.row, cursorRow(kLeft, true, "left")) << step.key << " " << step.firstRow;
        const std::string first = step.firstRow;
        EXPECT_TRUE(first == ".." ? showsDir(kLeft, 0, first) : shows(kLeft, 0, first))
            << step.key << " " << step.firstRow;
    }
}

TEST_F(CCommanderTest, HeldCursorKeyRepeats)
{
    for (int i = 0; i < 5; ++i)
        writeFile(m_left / numbered("f", i));
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    setKeyHeld(SDLK_DOWN, true);
    // keyHold runs in the key-down frame too: the 7th call is 6 frames later.
    std::vector<bool> redraws;
    for (int frame = 0; frame < 9; ++frame)
        redraws.push_back(commander.keyHold());
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, true, false, true}),
              redraws);
    commander.render(true);
    EXPECT_EQ(3, cursorRow(kLeft, true, "left"));
    setKeyHeld(SDLK_DOWN, false);
    EXPECT_FALSE(commander.keyHold());
    EXPECT_FALSE(commander.keyHold());
}

TEST_F(CCommanderTest, EscapeMarksAndMovesDownAlsoWhenHeld)
{
    for (int i = 0; i < 6; ++i)
        writeFile(m_left / numbered("f", i));
    CCommander commander(m_left.path(), m_right.path());
    // ".." cannot be marked.
    EXPECT_FALSE(press(commander, SDLK_ESCAPE));
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    EXPECT_TRUE(press(commander, SDLK_ESCAPE));
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 1, "f00", Globals::g_colorTextSelected));
    EXPECT_EQ(2, cursorRow(kLeft, true, "left"));

    setKeyHeld(SDLK_ESCAPE, true);
    int repeats = 0;
    for (int frame = 0; frame < 9; ++frame)
        repeats += commander.keyHold() ? 1 : 0;
    EXPECT_EQ(2, repeats);
    setKeyHeld(SDLK_ESCAPE, false);
    EXPECT_FALSE(commander.keyHold());
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 1, "f00", Globals::g_colorTextSelected));
    EXPECT_TRUE(shows(kLeft, 2, "f01", Globals::g_colorTextSelected));
    EXPECT_TRUE(shows(kLeft, 3, "f02", Globals::g_colorTextSelected));
    EXPECT_TRUE(shows(kLeft, 4, "f03"));
    EXPECT_EQ(4, cursorRow(kLeft, true, "left"));

    // Going back up and marking again unmarks.
    ASSERT_TRUE(press(commander, SDLK_UP));
    EXPECT_TRUE(press(commander, SDLK_ESCAPE));
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 3, "f02"));
    EXPECT_EQ(4, cursorRow(kLeft, true, "left"));
}

TEST_F(CCommanderTest, KeysWithoutRepeatDoNotRepeat)
{
    writeFile(m_left / "a");
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_TRUE(press(commander, SDLK_RIGHT));
    setKeyHeld(SDLK_RIGHT, true);
    setKeyHeld(SDLK_LEFT, true);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE(commander.keyHold());
    EXPECT_FALSE(press(commander, SDLK_F1));
    EXPECT_FALSE(press(commander, SDLK_a));
    EXPECT_FALSE(press(commander, SDLK_0));
}

TEST_F(CCommanderTest, ReturnShowsTheHighlightedDirectoryInTheOtherPanel)
{
    makeDir(m_left / "sub");
    writeFile(m_left / "sub/inside");
    writeFile(m_right / "right_file");
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    EXPECT_TRUE(press(commander, SDLK_RETURN));
    commander.render(true);
    EXPECT_TRUE(titleIs(kRight, m_left / "sub"));
    EXPECT_TRUE(shows(kRight, 1, "inside"));
    // The focused panel stays where it was, and keeps the focus.
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
    // The other panel shows it already.
    EXPECT_FALSE(press(commander, SDLK_RETURN));
}

TEST_F(CCommanderTest, ReturnOnParentEntryOrFileShowsThisDirectory)
{
    makeDir(m_left / "sub");
    writeFile(m_left / "file");
    writeFile(m_right / "right_file");
    CCommander commander(m_left.path(), m_right.path());
    // On "..": this directory, not its parent.
    EXPECT_TRUE(press(commander, SDLK_RETURN));
    commander.render(true);
    EXPECT_TRUE(titleIs(kRight, m_left.path()));
    EXPECT_TRUE(showsDir(kRight, 1, "sub"));
    EXPECT_TRUE(shows(kRight, 2, "file"));
    // On a file, with the other panel already there: nothing changes.
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    EXPECT_FALSE(press(commander, SDLK_RETURN));

    // From the right panel, on a file, the left panel follows it.
    CCommander other(m_right.path(), m_left.path());
    ASSERT_TRUE(press(other, SDLK_RIGHT));
    ASSERT_TRUE(press(other, SDLK_DOWN));
    ASSERT_TRUE(press(other, SDLK_DOWN));
    EXPECT_TRUE(press(other, SDLK_RETURN));
    other.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    EXPECT_TRUE(titleIs(kRight, m_left.path()));
    EXPECT_EQ(0, cursorRow(kLeft, false, "left"));
    EXPECT_EQ(2, cursorRow(kRight, true, "right"));
}

TEST_F(CCommanderTest, AEntersDirectoriesAndLeavesThroughTheParentEntry)
{
    makeDir(m_left / "first");
    makeDir(m_left / "second");
    writeFile(m_left / "second/inside");
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    EXPECT_TRUE(press(commander, SDLK_LCTRL));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left / "second"));
    EXPECT_TRUE(shows(kLeft, 1, "inside"));
    EXPECT_EQ(0, cursorRow(kLeft, true, "left"));
    // A on "..": back up, the cursor on the directory just left.
    EXPECT_TRUE(press(commander, SDLK_LCTRL));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    EXPECT_EQ(2, cursorRow(kLeft, true, "left"));
    EXPECT_TRUE(showsDir(kLeft, 2, "second"));
    // The other panel never moved.
    EXPECT_TRUE(titleIs(kRight, m_right.path()));
}

TEST_F(CCommanderTest, BGoesToTheParentDirectory)
{
    makeDir(m_left / "a");
    makeDir(m_left / "b");
    makeDir(m_left / "b/inner");
    CCommander commander(m_left / "b/inner", m_right.path());
    EXPECT_TRUE(press(commander, SDLK_LALT));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left / "b"));
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
    EXPECT_TRUE(showsDir(kLeft, 1, "inner"));
    EXPECT_TRUE(press(commander, SDLK_LALT));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    EXPECT_EQ(2, cursorRow(kLeft, true, "left"));
    EXPECT_TRUE(showsDir(kLeft, 2, "b"));
}

TEST_F(CCommanderTest, BInTheRootChangesNothing)
{
    CCommander commander("/", "/");
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    EXPECT_FALSE(press(commander, SDLK_LALT));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, "/"));
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
}
} // namespace
