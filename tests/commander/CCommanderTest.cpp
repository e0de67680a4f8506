/*
 * Drives a two-panel commander on temporary folders with key-down events and frame-by-frame
 * keyHold calls. Every effect is checked only through what render draws: the cursor bar's row and
 * focus colour, the names and colours in each row, and the path titles. Each test builds its own
 * CCommander, which adds one window to Globals::g_windows; the fixture requires that list to be
 * empty before and after each test. keyPress and keyHold return whether a redraw is needed, so a
 * false result is asserted wherever a key must change nothing. Here SDLK_LCTRL enters a directory,
 * SDLK_LALT goes up, SDLK_ESCAPE marks, and SDLK_BACKSPACE and SDLK_TAB page down and up.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CCommander.h"
#include "CResourceManager.h"
#include "CommanderFixture.h"
#include "Globals.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// The commander is checked through what it draws.
class CCommanderTest : public CommanderFixture
{
};

TEST_F(CCommanderTest, StartsWithBothPanelsAndTheFocusOnTheLeft)
{
    writeFile(m_left / "left_file");
    writeFile(m_right / "right_file");
    CCommander commander(m_left.path(), m_right.path());
    // Constructing the commander adds exactly one window, and that window is full screen.
    ASSERT_EQ(1u, Globals::g_windows.size());
    EXPECT_TRUE(commander.isFullScreen());
    // render(true) draws as the focused window: the left bar has the focused colour and the right
    // bar the unfocused one, both on row 0, the ".." entry, with the first file on row 1.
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

// Started on one directory, the right panel takes the left panel's listing:
// the same entries, and from then on a panel of its own.
TEST_F(CCommanderTest, BothPanelsOnOnePathShowTheSameListingAndMoveApart)
{
    writeFile(m_left / "a");
    makeDir(m_left / "sub");
    writeFile(m_left / "sub/inner");
    CCommander commander(m_left.path(), m_left.path());
    commander.render(true);
    EXPECT_TRUE(titleIs(kRight, m_left.path()));
    // Directories are listed before files, so "sub" takes row 1 and "a" row 2, below "..".
    EXPECT_TRUE(showsDir(kRight, 1, "sub"));
    EXPECT_TRUE(shows(kRight, 2, "a"));
    EXPECT_EQ(0, cursorRow(kRight, false, "right"));
    // Marking and entering a directory on the right leave the left alone.
    pressAll(commander, {SDLK_RIGHT, SDLK_DOWN, SDLK_DOWN, SDLK_ESCAPE, SDLK_UP, SDLK_LCTRL});
    // The keys just pressed: RIGHT focuses the right panel, two DOWNs reach "a" on row 2, ESCAPE
    // marks it, UP returns to "sub" and LCTRL enters it.
    commander.render(true);
    EXPECT_TRUE(titleIs(kRight, m_left / "sub"));
    EXPECT_TRUE(shows(kRight, 1, "inner"));
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    EXPECT_TRUE(showsDir(kLeft, 1, "sub"));
    // Checking in the default normal colour proves that the mark made on the right panel's copy of
    // the listing did not reach the left panel.
    EXPECT_TRUE(shows(kLeft, 2, "a"));
    EXPECT_EQ(0, cursorRow(kLeft, false, "left"));
}

TEST_F(CCommanderTest, LeftAndRightMoveTheFocus)
{
    writeFile(m_left / "a");
    writeFile(m_right / "b");
    CCommander commander(m_left.path(), m_right.path());
    // LEFT while the left panel already has the focus changes nothing and asks for no redraw;
    // RIGHT does the same once the right panel is focused.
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
    // Each panel keeps its own cursor: back on the left, DOWN moves the left cursor from 0 to 1,
    // while the right cursor stays on 1.
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
    EXPECT_EQ(1, cursorRow(kRight, false, "right"));
}

TEST_F(CCommanderTest, ReturnReachesThePanelWithoutFocusAfterEachSwitch)
{
    CCommander commander(m_left.path(), m_right.path());
    // From the right panel: the left one follows.
    ASSERT_TRUE(press(commander, SDLK_RIGHT));
    // RETURN on the right panel's ".." makes the left panel show the right panel's own directory.
    EXPECT_TRUE(press(commander, SDLK_RETURN));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_right.path()));
    EXPECT_TRUE(titleIs(kRight, m_right.path()));
    // Back on the left, which goes up a level: the right one follows it.
    ASSERT_TRUE(press(commander, SDLK_LEFT));
    // LALT takes the left panel up one level and puts the cursor on the directory just left. The
    // loop then presses UP until it returns false, which leaves the cursor on ".." at row 0.
    ASSERT_TRUE(press(commander, SDLK_LALT));
    while (press(commander, SDLK_UP))
    {
    }
    // The parent is everything before the path's last '/', so "/a/b" gives "/a".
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
    // Thirty files give 31 entries: ".." at index 0 and f00 to f29 at indices 1 to 30. That is
    // more than the 14 rows a panel shows.
    for (int i = 0; i < 30; ++i)
        writeFile(m_left / numbered("f", i));
    CCommander commander(m_left.path(), m_right.path());
    // Each step gives the key, the return value press must give, the cursor row after it, and the
    // name on the first visible row. BACKSPACE moves 13 entries down and TAB 13 up, clamped to the
    // ends. From index 30, TAB lands on 17 and scrolls so that index 17 is the first row. UP at
    // index 0, and DOWN or BACKSPACE at index 30, change nothing and return false.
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
        // ".." is drawn in the directory colour and file names in the normal colour.
        EXPECT_TRUE(first == ".." ? showsDir(kLeft, 0, first) : shows(kLeft, 0, first))
            << step.key << " " << step.firstRow;
    }
}

TEST_F(CCommanderTest, HeldCursorKeyRepeats)
{
    for (int i = 0; i < 5; ++i)
        writeFile(m_left / numbered("f", i));
    CCommander commander(m_left.path(), m_right.path());
    // DOWN's own press already moves the cursor to index 1; the repeats below add two more.
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    setKeyHeld(SDLK_DOWN, true);
    // keyHold runs in the key-down frame too: the 7th call is 6 frames later.
    std::vector<bool> redraws;
    // Nine calls: the first repeat comes on call 7 and then one on every second call. Calls 7 and
    // 9 therefore move the cursor, from row 1 to row 3.
    for (int frame = 0; frame < 9; ++frame)
        redraws.push_back(commander.keyHold());
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, true, false, true}),
              redraws);
    commander.render(true);
    EXPECT_EQ(3, cursorRow(kLeft, true, "left"));
    // Once the key is released, keyHold returns false and moves nothing further.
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
    // ESCAPE on f00, at row 1, marks it and moves the cursor down to row 2.
    EXPECT_TRUE(press(commander, SDLK_ESCAPE));
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 1, "f00", Globals::g_colorTextSelected));
    EXPECT_EQ(2, cursorRow(kLeft, true, "left"));

    setKeyHeld(SDLK_ESCAPE, true);
    int repeats = 0;
    // Nine frames give two repeats, as with DOWN. They mark f01 and f02 and leave the cursor on
    // f03 at row 4, which stays unmarked.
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
    // After UP onto f02 at row 3, ESCAPE turns it back to normal and again moves the cursor down
    // to row 4.
    EXPECT_TRUE(press(commander, SDLK_ESCAPE));
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 3, "f02"));
    EXPECT_EQ(4, cursorRow(kLeft, true, "left"));
}

TEST_F(CCommanderTest, HeldMarkKeyTogglesTheLastEntryOnce)
{
    writeFile(m_left / "a");
    writeFile(m_left / "b");
    writeFile(m_left / "c");
    // Held from "a" for 10 to 15 frames after the press: the repeats mark
    // "b" and "c" and stop there, whatever the number of frames.
    for (int frames = 10; frames <= 15; ++frames)
    {
        SCOPED_TRACE(frames);
        CCommander commander(m_left.path(), m_right.path());
        ASSERT_TRUE(press(commander, SDLK_DOWN));
        ASSERT_TRUE(press(commander, SDLK_ESCAPE));
        setKeyHeld(SDLK_ESCAPE, true);
        // This makes frames + 1 calls, and repeats fall on calls 7, 9, 11 and so on. Even 10
        // frames give three repeats: two mark b and c, and any later repeat on c, the last entry,
        // must not unmark it.
        for (int frame = 0; frame <= frames; ++frame)
            commander.keyHold();
        setKeyHeld(SDLK_ESCAPE, false);
        // One more call after the release, so the last frame seen is a released one.
        commander.keyHold();
        commander.render(true);
        EXPECT_TRUE(showsSelected(kLeft, 1, "a"));
        EXPECT_TRUE(showsSelected(kLeft, 2, "b"));
        EXPECT_TRUE(showsSelected(kLeft, 3, "c"));
        // The focus is not checked here, only the cursor's row: it ends on c, row 3.
        EXPECT_EQ(3, cursorRow(kLeft));
    }

    // Pressed on the last entry: marked by the press, kept while held; a new
    // press unmarks it.
    CCommander commander(m_left.path(), m_right.path());
    // BACKSPACE pages down only as far as the last entry, c at index 3 on row 3.
    ASSERT_TRUE(press(commander, SDLK_BACKSPACE));
    EXPECT_TRUE(press(commander, SDLK_ESCAPE));
    setKeyHeld(SDLK_ESCAPE, true);
    int redraws = 0;
    for (int frame = 0; frame < 15; ++frame)
        redraws += commander.keyHold() ? 1 : 0;
    // Held on the last entry, no repeat toggles it, so no frame asks for a redraw.
    EXPECT_EQ(0, redraws);
    commander.render(true);
    EXPECT_TRUE(showsSelected(kLeft, 3, "c"));
    EXPECT_TRUE(press(commander, SDLK_ESCAPE));
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 3, "c"));
    setKeyHeld(SDLK_ESCAPE, false);
}

TEST_F(CCommanderTest, KeysWithoutRepeatDoNotRepeat)
{
    writeFile(m_left / "a");
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_TRUE(press(commander, SDLK_RIGHT));
    // With the right panel focused, holding RIGHT and LEFT together repeats neither key, so no
    // frame moves the focus.
    setKeyHeld(SDLK_RIGHT, true);
    setKeyHeld(SDLK_LEFT, true);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE(commander.keyHold());
    // Keys with no binding return false.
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
    // DOWN has put the cursor on "sub" at row 1; RETURN shows that directory in the right panel.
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
    // Two DOWNs reach "file" on row 2. The right panel already shows m_left from the RETURN above,
    // so this RETURN returns false.
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    EXPECT_FALSE(press(commander, SDLK_RETURN));

    // From the right panel, on a file, the left panel follows it.
    CCommander other(m_right.path(), m_left.path());
    // The panels are swapped: left on m_right, right on m_left. RIGHT focuses the right panel and
    // two DOWNs put its cursor on "file" at row 2. RETURN on a file then shows the focused panel's
    // own directory in the left panel, and each cursor keeps its row.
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
    // "first" is on row 1 and "second" on row 2. LCTRL enters "second" and puts the cursor on
    // "..".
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
    // The left panel starts two levels down, in b/inner.
    CCommander commander(m_left / "b/inner", m_right.path());
    EXPECT_TRUE(press(commander, SDLK_LALT));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left / "b"));
    // In b, "inner" is the only entry, and the cursor lands on it at row 1.
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
    EXPECT_TRUE(showsDir(kLeft, 1, "inner"));
    EXPECT_TRUE(press(commander, SDLK_LALT));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, m_left.path()));
    // "a" and "b" take rows 1 and 2, and the cursor lands on "b", the directory just left.
    EXPECT_EQ(2, cursorRow(kLeft, true, "left"));
    EXPECT_TRUE(showsDir(kLeft, 2, "b"));
}

TEST_F(CCommanderTest, BInTheRootChangesNothing)
{
    CCommander commander("/", "/");
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    // "/" has no parent, so LALT returns false and the cursor stays on row 1.
    EXPECT_FALSE(press(commander, SDLK_LALT));
    commander.render(true);
    EXPECT_TRUE(titleIs(kLeft, "/"));
    EXPECT_EQ(1, cursorRow(kLeft, true, "left"));
}
} // namespace
