/*
 * Checks the commander's operation, system and file menus end to end. Each test lays out real
 * files in the fixture's or its own temporary directories, builds a CCommander on two paths, moves
 * its panels with key presses, and creates a FrameScript just before the key that opens the menu.
 * Each window that then opens is answered by the next scripted step, which keeps its picture,
 * depth, highlight or text. Afterwards the test checks that record, the files left on disk and,
 * after render, what each panel shows. dialogShown rebuilds the dialog a menu should have been and
 * compares it pixel by pixel with a kept picture; it can also report the dialog's rectangle, from
 * which a follow-up question's position is derived.
 */
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CCommander.h"
#include "CDialog.h"
#include "CResourceManager.h"
#include "CommanderFixture.h"
#include "FrameScript.h"
#include "Globals.h"
#include "PictureFiles.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// Named so a step can be picked by a condition, as in the view-size test, or an empty step list
// can be built for a script that must see no window.
typedef FrameScript::T_STEP Step;
// Kinds a script step names: main screen, dialog, on-screen keyboard, text viewer, picture viewer.
// As these tests use them, SPACE opens the operation menu, LSHIFT the system menu, LCTRL the file
// menu and ESCAPE marks the cursor's entry and moves down. In a dialog, DOWN moves the highlight,
// BACKSPACE jumps to the last option, LCTRL chooses and LALT cancels.
const FrameScript::T_KIND kMain = FrameScript::T_KIND_COMMANDER;
const FrameScript::T_KIND kDialog = FrameScript::T_KIND_DIALOG;
const FrameScript::T_KIND kKeyboard = FrameScript::T_KIND_KEYBOARD;
const FrameScript::T_KIND kViewer = FrameScript::T_KIND_VIEWER;
const FrameScript::T_KIND kPicture = FrameScript::T_KIND_PICTURE;

// Operation menu for one entry in the left panel. In the right panel the arrows point left and
// Rename is absent, and with two entries selected Rename is absent as well.
const std::vector<std::string> kOneSelectedLeft = {"Copy >", "Move >", "Rename", "Delete",
                                                   "Disk used"};
// In menu order: two DOWNs reach "New directory", and BACKSPACE reaches "Quit" as the last option.
const std::vector<std::string> kSystemOptions = {"Select all", "Select none", "New directory",
                                                 "Disk info", "Quit"};

// Top edge of a panel row: where the commander places its menus.
Sint16 rowY(int row)
{
    // Row 0 gives 17, row 2 gives 47, row 3 gives 62; the same 15-pixel pitch and 17 offset place
    // the Yes/No question beside a menu's highlighted option.
    return static_cast<Sint16>(15 * row + 17);
}

// A dialog's rectangle as actually drawn, so a test can place a second dialog relative to the
// first.
struct T_PLACE
{
    int x;
    int y;
    int w;
    int h;
};

// Builds a dialog the way the code under test should have (same lines, same
// constructor position, highlight moved down `highlighted` times), draws it
// and compares its rectangle with the same rectangle of the picture.
testing::AssertionResult dialogShown(SDL_Surface* picture, const std::string& title,
                                     const std::vector<std::string>& labels,
                                     const std::vector<std::string>& options, Sint16 x, Sint16 y,
                                     unsigned int highlighted = 0, T_PLACE* place = nullptr)
{
    // A step that kept no picture fails here rather than inside pixelAt.
    if (picture == nullptr)
        return testing::AssertionFailure() << "no picture";
    // The rectangle is read back from the dialog after drawing, so the comparison covers where
    // CDialog really draws, which may differ from x and y.
    CDialog dialog(title, x, y);
    for (const std::string& label : labels)
        dialog.addLabel(label);
    for (const std::string& option : options)
        dialog.addOption(option);
    // Options go in before init(). The DOWN presses then move the highlight as the user's keys
    // did: 3 lands on "Delete" in kOneSelectedLeft.
    dialog.init();
    for (unsigned int i = 0; i < highlighted; ++i)
        dialog.keyPress(keyDownEvent(SDLK_DOWN));
    // A fixed background means nothing drawn earlier in the run is left inside the compared
    // rectangle.
    clearScreen(0, 64, 0);
    dialog.render(true);
    const T_PLACE at = {dialog.getX(), dialog.getY(), dialog.getImage()->w, dialog.getImage()->h};
    if (place != nullptr)
        *place = at;
    // Both loops are clipped to the 320x240 screen, so a dialog reaching past an edge is compared
    // only where it is visible; the first differing pixel is reported along with the placement.
    for (int j = std::max(at.y, 0); j < std::min(at.y + at.h, 240); ++j)
        for (int i = std::max(at.x, 0); i < std::min(at.x + at.w, 320); ++i)
            if (pixelAt(picture, i, j) != screenPixel(i, j))
                return testing::AssertionFailure()
                       << "\"" << title << "\" placed at " << at.x << "," << at.y << " size "
                       << at.w << "x" << at.h << " differs at " << i << "," << j;
    return testing::AssertionSuccess();
}

// The commander's menus, driven through keyPress on real directories: a
// frame script answers the windows they open and keeps their pictures; the
// panels are checked through what the commander draws afterwards.
class CCommanderMenuTest : public CommanderFixture
{
};

// ---------------------------------------------------------------------------
// Operation menu

TEST_F(CCommanderMenuTest, OperationMenuPointsAtTheTargetAndCountsTheSelection)
{
    // With ".." this gives 21 entries, indices 0 to 20, enough to make the third case scroll.
    for (int i = 0; i < 20; ++i)
    {
        writeFile(m_left / numbered("f", i));
        writeFile(m_right / numbered("f", i));
    }
    // Each case gives the keys pressed before the menu, the expected title and options, and the
    // panel row the menu's top edge sits on. In the second case DOWN plus two ESCAPEs mark two
    // entries and leave the cursor on row 3.
    const struct
    {
        const char* what;
        std::vector<SDLKey> keys;
        std::string title;
        std::vector<std::string> options;
        int row;
    } cases[] = {
        {"left, highlighted entry alone",
         {SDLK_DOWN, SDLK_DOWN},
         "1 selected:",
         kOneSelectedLeft,
         2},
        {"right, two selected by hand",
         {SDLK_RIGHT, SDLK_DOWN, SDLK_ESCAPE, SDLK_ESCAPE},
         "2 selected:",
         {"< Copy", "< Move", "Delete", "Disk used"},
         3},
        // Down to the last entry (index 20, view from 7), up to index 7 at
        // the top of the view, then to index 10: screen row 3.
        {"left, scrolled",
         {SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_TAB, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN},
         "1 selected:",
         kOneSelectedLeft,
         3},
    };
    // A fresh commander per case, so no selection or scroll position carries over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCommander commander(m_left.path(), m_right.path());
        pressAll(commander, c.keys);
        // LALT closes the menu without choosing, so only the menu itself is checked.
        FrameScript script({{kDialog, {SDLK_LALT}}});
        EXPECT_TRUE(press(commander, SDLK_SPACE));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(1u, script.getNbSeen());
        // Depth 2 is the main screen plus the menu.
        EXPECT_EQ(2u, script.seen(0).depth);
        // The menu sits at the left edge, with its top at the cursor's row. The scrolled case
        // shows this is the screen row: index 10 with the view from 7 gives row 3 and y 62.
        EXPECT_TRUE(dialogShown(script.seen(0).picture, c.title, {}, c.options, 0, rowY(c.row)));
    }
}

TEST_F(CCommanderMenuTest, CopyGoesToTheOtherPanelsDirectoryAndBothAreReread)
{
    // "a" gets content so the copy can be compared with its source.
    writeFile(m_left / "a", "alpha");
    writeFile(m_left / "b");
    writeFile(m_right / "z");
    CCommander commander(m_left.path(), m_right.path());
    // Entries are "..", "a", "b": one DOWN puts the cursor on "a".
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    // Appears in the source panel only if it is read again.
    writeFile(m_left / "0new");
    // LCTRL picks the first option, "Copy >".
    FrameScript script({{kDialog, {SDLK_LCTRL}}});
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ("alpha", readFile(m_right / "a"));
    EXPECT_EQ("alpha", readFile(m_left / "a"));
    commander.render(true);
    // The right panel was read again: the copy sorts before "z".
    EXPECT_TRUE(shows(kRight, 1, "a"));
    EXPECT_TRUE(shows(kRight, 2, "z"));
    // "0new", made after the listing, shows here, so the source panel was read again too and "a"
    // moved down to row 2.
    EXPECT_TRUE(shows(kLeft, 1, "0new"));
    EXPECT_TRUE(shows(kLeft, 2, "a"));
    // The cursor keeps its row rather than following "a", so it now rests on "0new".
    EXPECT_EQ(1, cursorRow(kLeft));
}

TEST_F(CCommanderMenuTest, MoveFromTheRightPanelTakesTheWholeSelection)
{
    writeFile(m_left / "x");
    writeFile(m_right / "m1", "one");
    makeDir(m_right / "m2");
    writeFile(m_right / "m2/inside");
    writeFile(m_right / "m3");
    CCommander commander(m_left.path(), m_right.path());
    // Index 1 is the directory m2, then m1 and m3.
    pressAll(commander, {SDLK_RIGHT, SDLK_DOWN, SDLK_ESCAPE, SDLK_ESCAPE});
    // One DOWN in the right panel's menu reaches "< Move".
    FrameScript script({{kDialog, {SDLK_DOWN, SDLK_LCTRL}}});
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(std::vector<std::string>({"m1", "m2", "x"}), listDir(m_left.path()));
    // The directory moves together with its content.
    EXPECT_EQ(std::vector<std::string>({"inside"}), listDir(m_left / "m2"));
    EXPECT_EQ(std::vector<std::string>({"m3"}), listDir(m_right.path()));
    commander.render(true);
    // listDir sorts plainly, but the panel lists directories before files.
    EXPECT_TRUE(showsDir(kLeft, 1, "m2"));
    EXPECT_TRUE(shows(kLeft, 2, "m1"));
    EXPECT_TRUE(shows(kLeft, 3, "x"));
    EXPECT_TRUE(shows(kRight, 1, "m3"));
}

TEST_F(CCommanderMenuTest, DeleteAsksBesideTheMenuAndNoReturnsToIt)
{
    writeFile(m_left / "a");
    writeFile(m_left / "b");
    writeFile(m_left / "c");
    CCommander commander(m_left.path(), m_right.path());
    // The cursor is on "b", index 2.
    pressAll(commander, {SDLK_DOWN, SDLK_DOWN});
    // Three DOWNs reach "Delete", the fourth option; the menu is then chosen again after a "No",
    // and the second question is answered "Yes".
    FrameScript script({
        {kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}},
        {kDialog, {SDLK_DOWN, SDLK_LCTRL}}, // "No"
        {kDialog, {SDLK_LCTRL}},            // the menu again, still on "Delete"
        {kDialog, {SDLK_LCTRL}},            // "Yes"
    });
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(4u, script.getNbSeen());
    // Depth 3 means the menu stays open under the question.
    EXPECT_EQ(3u, script.seen(1).depth);
    // After "No" the menu comes back with its highlight where it was.
    EXPECT_EQ(3u, script.seen(2).highlighted);
    T_PLACE menu = {};
    EXPECT_TRUE(dialogShown(script.seen(2).picture, "1 selected:", {}, kOneSelectedLeft, 0, rowY(2),
                            3, &menu));
    // The question overlaps the menu's right edge by 2 pixels, and its top is the highlighted
    // option's row measured from the menu's top: with the menu at 47, option 3 gives 47 + 62 =
    // 109.
    const Sint16 questionX = static_cast<Sint16>(menu.x + menu.w - 2);
    const Sint16 questionY = static_cast<Sint16>(menu.y + 15 * 3 + 17);
    EXPECT_TRUE(dialogShown(script.seen(1).picture, "", {}, {"Yes", "No"}, questionX, questionY));
    // Both questions appear in the same place.
    EXPECT_TRUE(dialogShown(script.seen(3).picture, "", {}, {"Yes", "No"}, questionX, questionY));
    // Only the entry under the cursor is removed.
    EXPECT_EQ(std::vector<std::string>({"a", "c"}), listDir(m_left.path()));
    commander.render(true);
    // "c" moves up into the freed row.
    EXPECT_TRUE(shows(kLeft, 2, "c"));
}

TEST_F(CCommanderMenuTest, ALinkToNothingIsShownAndCanBeDeleted)
{
    writeFile(m_left / "a");
    // "gone" points at a name that does not exist.
    ASSERT_EQ(0, symlink((m_left / "nowhere").c_str(), (m_left / "gone").c_str()));
    CCommander commander(m_left.path(), m_right.path());
    commander.render(true);
    // The dangling link is still listed: "..", "a", then "gone" on row 2.
    EXPECT_TRUE(shows(kLeft, 2, "gone"));
    pressAll(commander, {SDLK_DOWN, SDLK_DOWN});
    // Delete, then LCTRL on "Yes".
    FrameScript script(
        {{kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}}, {kDialog, {SDLK_LCTRL}}});
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    // Only the link is removed; its target never existed.
    EXPECT_EQ(std::vector<std::string>({"a"}), listDir(m_left.path()));
}

TEST_F(CCommanderMenuTest, DeleteOfTwoIsTheThirdOptionAndCancellingTheQuestionIsNo)
{
    makeDir(m_left / "dir");
    writeFile(m_left / "dir/inside");
    writeFile(m_left / "a");
    writeFile(m_left / "b");
    CCommander commander(m_left.path(), m_right.path());
    // Selects "dir" and "a"; the cursor ends on "b".
    pressAll(commander, {SDLK_DOWN, SDLK_ESCAPE, SDLK_ESCAPE});
    // Without Rename, two DOWNs reach "Delete". The question is cancelled with LALT, then Delete
    // and "Yes" are chosen.
    FrameScript script({
        {kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}},
        {kDialog, {SDLK_LALT}},
        {kDialog, {SDLK_LCTRL}},
        {kDialog, {SDLK_LCTRL}},
    });
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(4u, script.getNbSeen());
    // The menu returns on "Delete", option 2.
    EXPECT_EQ(2u, script.seen(2).highlighted);
    T_PLACE menu = {};
    // The menu sits on row 3, the cursor's row on "b".
    EXPECT_TRUE(dialogShown(script.seen(2).picture, "2 selected:", {},
                            {"Copy >", "Move >", "Delete", "Disk used"}, 0, rowY(3), 2, &menu));
    // The question's y uses option 2 this time: the menu's top plus 47.
    EXPECT_TRUE(dialogShown(script.seen(3).picture, "", {}, {"Yes", "No"},
                            static_cast<Sint16>(menu.x + menu.w - 2),
                            static_cast<Sint16>(menu.y + 15 * 2 + 17)));
    // Both marked entries go, the directory with its file.
    EXPECT_EQ(std::vector<std::string>({"b"}), listDir(m_left.path()));
}

TEST_F(CCommanderMenuTest, RenameTypesANewNameForTheSelectedEntry)
{
    // On the keyboard LSHIFT erases the last character, LCTRL types the highlighted key and RETURN
    // accepts. In these cases the highlighted key starts on "a", so "note" becomes "nota" and
    // "alpha" becomes "alpa".
    const std::vector<SDLKey> backspaceTypeA = {SDLK_LSHIFT, SDLK_LCTRL, SDLK_RETURN};
    const std::vector<SDLKey> twoBackspacesTypeA = {SDLK_LSHIFT, SDLK_LSHIFT, SDLK_LCTRL,
                                                    SDLK_RETURN};
    // The cursor on "note" alone, or "alpha" marked by hand, which moves the
    // cursor on to "note", or further up to "..".
    const std::vector<SDLKey> onNote = {SDLK_DOWN, SDLK_DOWN};
    // The menu acts on the marked "alpha" even though the cursor is on "note".
    const std::vector<SDLKey> alphaMarked = {SDLK_DOWN, SDLK_ESCAPE};
    // The cursor goes back up to "..", so the menu opens on row 0 and the cursor should stay
    // there.
    const std::vector<SDLKey> alphaMarkedOnParent = {SDLK_DOWN, SDLK_ESCAPE, SDLK_UP, SDLK_UP};
    const struct
    {
        const char* what;
        std::vector<SDLKey> before;
        std::string name; // offered on the keyboard
        std::vector<SDLKey> keys;
        std::vector<std::string> after;
        bool reread;
        int row; // of the cursor afterwards
    } cases[] = {
        {"new name", onNote, "note", backspaceTypeA, {"alpha", "nota"}, true, 2},
        {"marked entry, the cursor on the next one",
         alphaMarked,
         "alpha",
         twoBackspacesTypeA,
         {"alpa", "note"},
         true,
         2},
        {"marked entry, the cursor on the parent entry",
         alphaMarkedOnParent,
         "alpha",
         twoBackspacesTypeA,
         {"alpa", "note"},
         true,
         0},
        {"cancelled", onNote, "note", {SDLK_LSHIFT, SDLK_LALT}, {"alpha", "note"}, false, 2},
        {"unchanged", onNote, "note", {SDLK_RETURN}, {"alpha", "note"}, false, 2},
        // Backspace, then "e" (the fifth key) typed again.
        {"edited back to the same name",
         onNote,
         "note",
         {SDLK_LSHIFT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LCTRL, SDLK_RETURN},
         {"alpha", "note"},
         false,
         2},
        {"emptied",
         onNote,
         "note",
         {SDLK_LSHIFT, SDLK_LSHIFT, SDLK_LSHIFT, SDLK_LSHIFT, SDLK_RETURN},
         {"alpha", "note"},
         false,
         2},
    };
    // Each case works in its own directory, so earlier renames never show.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "alpha");
        writeFile(dir / "note");
        CCommander commander(dir.path(), m_right.path());
        pressAll(commander, c.before);
        // Shown on the first row only if the panel is read again.
        writeFile(dir / "0new");
        // Two DOWNs reach "Rename"; the keyboard then gets the case's keys.
        FrameScript script({{kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}}, {kKeyboard, c.keys}});
        EXPECT_TRUE(press(commander, SDLK_SPACE));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(2u, script.getNbSeen());
        EXPECT_TRUE(dialogShown(script.seen(0).picture, "1 selected:", {}, kOneSelectedLeft, 0,
                                rowY(c.row)));
        // The keyboard is offered the name of the entry being renamed, which is the marked one
        // rather than the cursor's when an entry is marked.
        EXPECT_EQ(c.name, script.seen(1).text);
        // Depth 2: the menu closes before the keyboard opens.
        EXPECT_EQ(2u, script.seen(1).depth);

        std::vector<std::string> expected = c.after;
        // "0new" sorts first on disk.
        expected.insert(expected.begin(), "0new");
        EXPECT_EQ(expected, listDir(dir.path()));
        commander.render(true);
        EXPECT_EQ(c.row, cursorRow(kLeft));
        // A cancelled, unchanged or empty name leaves the panel as listed, so "0new" is absent and
        // the old names stay on rows 1 and 2.
        if (c.reread)
        {
            EXPECT_TRUE(shows(kLeft, 1, "0new"));
            EXPECT_TRUE(shows(kLeft, 2, c.after[0]));
            EXPECT_TRUE(shows(kLeft, 3, c.after[1]));
        }
        else
        {
            EXPECT_TRUE(shows(kLeft, 1, "alpha"));
            // The selection made for the menu is undone.
            EXPECT_TRUE(shows(kLeft, 2, "note"));
        }
    }
}

TEST_F(CCommanderMenuTest, RenameOntoAnExistingNameAsksOverTheKeyboard)
{
    writeFile(m_left / "nota", "old");
    writeFile(m_left / "note", "new");
    CCommander commander(m_left.path(), m_right.path());
    // The cursor is on "note"; the keyboard turns it into "nota", which exists.
    pressAll(commander, {SDLK_DOWN, SDLK_DOWN});
    // The clash opens a Yes/No dialog, answered "No".
    FrameScript script({
        {kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}},
        {kKeyboard, {SDLK_LSHIFT, SDLK_LCTRL, SDLK_RETURN}},
        {kDialog, {SDLK_DOWN, SDLK_LCTRL}}, // "No"
    });
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(3u, script.getNbSeen());
    // Main screen, keyboard and question; the keyboard's grid shows beside it.
    EXPECT_EQ(3u, script.seen(2).depth);
    // One pixel known to belong to the keyboard's drawing is compared in the question's picture.
    EXPECT_EQ(mapRGB(232, 228, 224), pixelAt(script.seen(2).picture, 30, 130));
    // After "No" neither file is touched: each keeps its own content.
    EXPECT_EQ("old", readFile(m_left / "nota"));
    EXPECT_EQ("new", readFile(m_left / "note"));
}

TEST_F(CCommanderMenuTest, DiskUsedNeitherRereadsNorKeepsTheMenusSelection)
{
    writeFile(m_left / "b", "some bytes");
    CCommander commander(m_left.path(), m_right.path());
    // The cursor is on "b", the only entry besides "..".
    ASSERT_TRUE(press(commander, SDLK_DOWN));
    // "a" would take row 1 if the panel were read again.
    writeFile(m_left / "a");
    FrameScript script({
        {kDialog, {SDLK_BACKSPACE, SDLK_LCTRL}}, // the last option
        {kDialog, {SDLK_LCTRL}},                 // the "Disk used:" box
    });
    EXPECT_TRUE(press(commander, SDLK_SPACE));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(2u, script.getNbSeen());
    // The menu is gone before the box opens.
    EXPECT_EQ(2u, script.seen(1).depth);
    commander.render(true);
    // "b" still on row 1 and drawn unmarked: the panel was not read again, and the selection made
    // for the menu was dropped.
    EXPECT_TRUE(shows(kLeft, 1, "b"));
    EXPECT_EQ(1, cursorRow(kLeft));
}

TEST_F(CCommanderMenuTest, CancelUndoesOnlyASelectionMadeForTheMenu)
{
    writeFile(m_left / "a");
    writeFile(m_left / "b");
    writeFile(m_left / "c");
    const struct
    {
        const char* what;
        std::vector<SDLKey> keys;
        int row;
        std::set<std::string> keptSelected;
    } cases[] = {
        {"nothing selected", {SDLK_DOWN}, 1, {}},
        {"one selected by hand under the cursor", {SDLK_DOWN, SDLK_ESCAPE, SDLK_UP}, 1, {}},
        {"one selected by hand, the cursor elsewhere", {SDLK_DOWN, SDLK_ESCAPE}, 2, {"a"}},
        // The cursor on the first of them.
        {"two selected", {SDLK_DOWN, SDLK_ESCAPE, SDLK_ESCAPE, SDLK_UP, SDLK_UP}, 1, {"a", "b"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCommander commander(m_left.path(), m_right.path());
        pressAll(commander, c.keys);
        FrameScript script({{kDialog, {SDLK_LALT}}});
        EXPECT_TRUE(press(commander, SDLK_SPACE));
        EXPECT_TRUE(script.finished());
        commander.render(true);
        EXPECT_EQ(c.row, cursorRow(kLeft));
        // Rows 1 to 3 hold a, b and c; each is checked as marked or plain.
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
        {
            const bool selected = c.keptSelected.count(names[i]) > 0;
            EXPECT_TRUE(selected ? showsSelected(kLeft, i + 1, names[i])
                                 : shows(kLeft, i + 1, names[i]))
                << names[i];
        }
    }
    // No cancel removed anything.
    EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), listDir(m_left.path()));
}

TEST_F(CCommanderMenuTest, SpaceOnTheParentEntryWithNothingSelectedOpensNoMenu)
{
    writeFile(m_left / "a");
    CCommander commander(m_left.path(), m_right.path());
    // With no steps, any window that opened would be counted.
    FrameScript script(std::vector<Step>{});
    // On ".." with no marks the press reports false and opens nothing.
    EXPECT_FALSE(press(commander, SDLK_SPACE));
    EXPECT_EQ(0u, script.getNbSeen());
    commander.render(true);
    EXPECT_TRUE(shows(kLeft, 1, "a"));
}

// ---------------------------------------------------------------------------
// System menu

TEST_F(CCommanderMenuTest, SystemMenuFacesTheFocusedPanelAndCancelChangesNothing)
{
    writeFile(m_left / "l");
    writeFile(m_right / "a");
    writeFile(m_right / "b");
    CCommander commander(m_left.path(), m_right.path());
    // The right panel gets focus; "a" is marked and the cursor moves to "b" on row 2.
    pressAll(commander, {SDLK_RIGHT, SDLK_DOWN, SDLK_ESCAPE});
    FrameScript script({{kDialog, {SDLK_LALT}}});
    EXPECT_TRUE(press(commander, SDLK_LSHIFT));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(1u, script.getNbSeen());
    // The system menu also opens at the left edge, on the focused panel's cursor row.
    EXPECT_TRUE(dialogShown(script.seen(0).picture, "System:", {}, kSystemOptions, 0, rowY(2)));
    commander.render(true);
    // After cancelling, the right panel keeps its cursor and mark, and the left panel's cursor
    // stays on "..".
    EXPECT_EQ(2, cursorRow(kRight));
    EXPECT_TRUE(showsSelected(kRight, 1, "a"));
    EXPECT_TRUE(shows(kRight, 2, "b"));
    EXPECT_EQ(0, cursorRow(kLeft));
}

TEST_F(CCommanderMenuTest, SelectAllSkipsTheParentEntryAndSelectNoneClears)
{
    makeDir(m_left / "d");
    writeFile(m_left / "a");
    writeFile(m_left / "b");
    writeFile(m_right / "r");
    CCommander commander(m_left.path(), m_right.path());
    // The cursor is on "a" on row 2.
    pressAll(commander, {SDLK_DOWN, SDLK_DOWN});
    {
        // Each script is scoped to its own block, so it is gone before the next is built.
        FrameScript script({{kDialog, {SDLK_LCTRL}}});
        EXPECT_TRUE(press(commander, SDLK_LSHIFT));
        EXPECT_TRUE(script.finished());
    }
    commander.render(true);
    EXPECT_TRUE(showsDir(kLeft, 0, ".."));
    // "..", which cannot be selected, stays plain while every other entry is marked.
    EXPECT_TRUE(showsSelected(kLeft, 1, "d"));
    EXPECT_TRUE(showsSelected(kLeft, 2, "a"));
    EXPECT_TRUE(showsSelected(kLeft, 3, "b"));
    EXPECT_EQ(2, cursorRow(kLeft));
    // The other panel is not touched.
    EXPECT_TRUE(shows(kRight, 1, "r"));
    {
        // One DOWN reaches "Select none".
        FrameScript script({{kDialog, {SDLK_DOWN, SDLK_LCTRL}}});
        EXPECT_TRUE(press(commander, SDLK_LSHIFT));
        EXPECT_TRUE(script.finished());
    }
    commander.render(true);
    EXPECT_TRUE(showsDir(kLeft, 1, "d"));
    EXPECT_TRUE(shows(kLeft, 2, "a"));
    EXPECT_TRUE(shows(kLeft, 3, "b"));
    // Clearing the marks leaves the cursor where it was.
    EXPECT_EQ(2, cursorRow(kLeft));
}

TEST_F(CCommanderMenuTest, NewDirectoryRereadsEveryPanelShowingTheDirectory)
{
    enum T_RIGHT
    {
        SAME,     // the right panel shows the same directory
        LINK,     // the same directory through a link
        ELSEWHERE // another directory, with a file marked
    };
    const struct
    {
        const char* what;
        std::vector<SDLKey> keys;
        bool made;
        T_RIGHT right;
    } cases[] = {
        {"typed", {SDLK_LCTRL, SDLK_RETURN}, true, SAME}, // the cursor starts on "a"
        {"typed, the other panel through a link", {SDLK_LCTRL, SDLK_RETURN}, true, LINK},
        {"typed, the other panel elsewhere", {SDLK_LCTRL, SDLK_RETURN}, true, ELSEWHERE},
        {"cancelled", {SDLK_LCTRL, SDLK_LALT}, false, SAME},
        {"accepted empty", {SDLK_RETURN}, false, SAME},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The focused panel shows a directory one level below the temporary one.
        const std::string work = dir / "work";
        makeDir(work);
        writeFile(work + "/zz");
        makeDir(dir / "other");
        writeFile(dir / "other/zz");
        // A second path to the same directory, for the LINK case.
        ASSERT_EQ(0, symlink(work.c_str(), (dir / "link").c_str()));
        const std::string right = c.right == SAME   ? work
                                  : c.right == LINK ? dir / "link"
                                                    : dir / "other";
        CCommander commander(work, right);
        // Marks "zz" in the right panel and returns focus to the left one; that mark shows
        // afterwards whether the right panel was read again.
        pressAll(commander, {SDLK_RIGHT, SDLK_DOWN, SDLK_ESCAPE, SDLK_LEFT});
        // Written after the listing, so "0new" shows only in a panel that was read again.
        writeFile(work + "/0new");
        writeFile(dir / "other/0new");
        // Two DOWNs reach "New directory".
        FrameScript script({{kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}}, {kKeyboard, c.keys}});
        EXPECT_TRUE(press(commander, SDLK_LSHIFT));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(2u, script.getNbSeen());
        // The keyboard opens with empty text.
        EXPECT_EQ("", script.seen(1).text);

        // A directory named "a" is made only when a name was typed and accepted; cancelling or
        // accepting empty makes none.
        EXPECT_EQ(c.made ? std::vector<std::string>({"0new", "a", "zz"})
                         : std::vector<std::string>({"0new", "zz"}),
                  listDir(work));
        EXPECT_EQ(std::vector<std::string>({"link", "other", "work"}), listDir(dir.path()));
        commander.render(true);
        // The focused panel is read again after a new directory: "a" lists first, then "0new".
        if (c.made)
        {
            EXPECT_TRUE(showsDir(kLeft, 1, "a"));
            EXPECT_TRUE(shows(kLeft, 2, "0new"));
        }
        else
        {
            // Otherwise the panel stays as listed, without "0new".
            EXPECT_TRUE(shows(kLeft, 1, "zz"));
        }
        // The right panel is read again only when it shows the same directory, whether by the same
        // path or through the link.
        if (c.made && c.right != ELSEWHERE)
        {
            // Read again: the new directory shows, the mark is gone.
            EXPECT_TRUE(showsDir(kRight, 1, "a"));
            EXPECT_TRUE(shows(kRight, 2, "0new"));
            EXPECT_TRUE(shows(kRight, 3, "zz"));
        }
        else
        {
            // Not read again: as before, with its mark.
            EXPECT_TRUE(showsSelected(kRight, 1, "zz"));
        }
    }
}

TEST_F(CCommanderMenuTest, QuitEndsTheMainScreensLoop)
{
    CCommander commander(m_left.path(), m_right.path());
    // The first step answers the main screen itself, reached here because execute() runs its loop;
    // LSHIFT there opens the system menu.
    FrameScript script(
        {
            {kMain, {SDLK_LSHIFT}},
            {kDialog, {SDLK_BACKSPACE, SDLK_LCTRL}}, // "Quit", the last option
        },
        true);
    // Choosing "Quit" makes execute() return -1.
    EXPECT_EQ(-1, commander.execute());
    EXPECT_TRUE(script.finished());
    // Two windows seen: the main screen and the system menu.
    EXPECT_EQ(2u, script.getNbSeen());
}

// ---------------------------------------------------------------------------
// File menu

TEST_F(CCommanderMenuTest, FileMenuIsTitledWithTheNameAndCancelChangesNothing)
{
    writeFile(m_left / "a");
    writeFile(m_left / "readme.txt");
    CCommander commander(m_left.path(), m_right.path());
    // "a" is marked and the cursor moves on to "readme.txt".
    pressAll(commander, {SDLK_DOWN, SDLK_ESCAPE});
    FrameScript script({{kDialog, {SDLK_LALT}}});
    EXPECT_TRUE(press(commander, SDLK_LCTRL));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(1u, script.getNbSeen());
    // The file menu names the cursor's entry with a trailing colon, not the marked one, and sits
    // at its row.
    EXPECT_TRUE(
        dialogShown(script.seen(0).picture, "readme.txt:", {}, {"View", "Execute"}, 0, rowY(2)));
    commander.render(true);
    // Cancelling leaves the hand mark and the cursor as they were.
    EXPECT_EQ(2, cursorRow(kLeft));
    EXPECT_TRUE(showsSelected(kLeft, 1, "a"));
    EXPECT_TRUE(shows(kLeft, 2, "readme.txt"));
}

TEST_F(CCommanderMenuTest, AnArchiveIsExtractedHereOrIntoTheOtherPanelsDirectory)
{
    TempDir tree;
    makeDir(tree / "game");
    writeFile(tree / "game/readme.txt", "read me");
    // zip runs quietly with its errors sent to the output, so empty output means the archive was
    // built.
    ASSERT_EQ("", outputOf("cd '" + tree.path() + "' && zip -qr '" + (m_left / "game.zip") +
                           "' game 2>&1"));
    // The second pass puts both panels on the left directory; the first extracts into the right
    // panel's directory.
    for (const bool here : {false, true})
    {
        SCOPED_TRACE(here ? "Extract here, both panels on one directory" : "Extract to");
        const std::string other = here ? m_left.path() : m_right.path();
        CCommander commander(m_left.path(), other);
        // The cursor is on "game.zip", row 1.
        pressAll(commander, {SDLK_DOWN});
        // The last option: the other panel's directory is offered only when
        // it is another one.
        std::vector<SDLKey> keys = {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL};
        if (!here)
            keys.insert(keys.begin(), SDLK_DOWN);
        FrameScript script({{kDialog, keys}});
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(1u, script.getNbSeen());
        std::vector<std::string> options = {"View", "Execute", "Extract here"};
        if (!here)
            options.push_back("Extract to " + m_right.path());
        EXPECT_TRUE(dialogShown(script.seen(0).picture, "game.zip:", {}, options, 0, rowY(1)));
        EXPECT_EQ("read me", readFile(other + "/game/readme.txt"));
        // Every panel on the destination shows the new folder.
        commander.render(true);
        EXPECT_TRUE(showsDir(kRight, 1, "game"));
        // The left panel shows the new folder only when it was the destination.
        EXPECT_EQ(here, showsDir(kLeft, 1, "game"));
    }
}

TEST_F(CCommanderMenuTest, ViewOpensFilesUpTo16MiBAndRefusesLargerOnes)
{
    // 16 MiB is 16 * 1024 * 1024 bytes.
    const long long kMiB16 = 16777216;
    const struct
    {
        const char* what;
        long long size; // -1: removed once listed, so its size cannot be read
        bool content;   // real lines, else a sparse file
        bool viewer;
    } cases[] = {
        {"exactly 16 MiB", kMiB16, true, true},
        {"one byte more", kMiB16 + 1, false, false},
        {"5 GiB", 5368709120LL, false, false},
        // A size cut to 32 bits would be 1 byte.
        {"4 GiB and 1 byte", 4294967297LL, false, false},
        {"size unreadable", -1, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "a");
        const std::string big = dir / "big";
        if (c.content)
        {
            std::string lines(static_cast<size_t>(c.size), 'x');
            // Every 64th byte is a newline, so the 16 MiB file holds 262144 lines of 63
            // characters.
            for (size_t i = 63; i < lines.size(); i += 64)
                lines[i] = '\n';
            writeFile(big, lines);
        }
        else
        {
            writeFile(big);
            // Sparse files of the large sizes take no disk space. For the unreadable case the size
            // is clamped to 0, so the file exists while it is listed.
            ASSERT_EQ(0, truncate(big.c_str(), std::max(c.size, 0LL)));
        }
        CCommander commander(dir.path(), m_right.path());
        // Removed after the commander listed it, so only the later size lookup fails.
        if (c.size < 0)
        {
            ASSERT_EQ(0, unlink(big.c_str()));
        }
        // "a" is marked and the cursor moves to "big", row 2.
        pressAll(commander, {SDLK_DOWN, SDLK_ESCAPE});
        FrameScript script({
            {kDialog, {SDLK_LCTRL}},
            c.viewer ? Step{kViewer, {SDLK_LALT}} : Step{kDialog, {SDLK_LCTRL}},
        });
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(2u, script.getNbSeen());
        EXPECT_EQ(2u, script.seen(1).depth);
        if (!c.viewer)
        {
            // The error box is at the screen's top-left corner.
            EXPECT_TRUE(
                dialogShown(script.seen(1).picture, "Error:", {"File is too big!"}, {"OK"}, 0, 0));
        }
        // Back on the main screen as it was.
        commander.render(true);
        EXPECT_EQ(2, cursorRow(kLeft));
        EXPECT_TRUE(showsSelected(kLeft, 1, "a"));
        EXPECT_TRUE(shows(kLeft, 2, "big"));
        // The file's size is unchanged by viewing or by refusing.
        if (c.size >= 0)
        {
            struct stat info;
            ASSERT_EQ(0, stat(big.c_str(), &info));
            EXPECT_EQ(c.size, static_cast<long long>(info.st_size));
        }
    }
}
TEST_F(CCommanderMenuTest, ViewOpensPicturesByTheirContentWhateverTheirNames)
{
    using namespace PictureFiles;
    // ".." a.bmp broken.gif notes.txt x.png z.gif: notes.txt is a PNG, x.png
    // is text.
    writeBmp(m_left / "a.bmp", 32, 24, [](int, int) { return rgb(0, 0, 255); });
    // GIF bytes at the start followed by nonsense, so loading fails.
    writeBytes(m_left / "broken.gif", "GIF89a and then nothing that makes sense");
    writePng(m_left / "notes.txt", 64, 48, [](int, int) { return rgb(255, 0, 0); });
    writeFile(m_left / "x.png", "hello\n");
    writeGif(m_left / "z.gif", 64, 48, 0, 0, 64, 48, {rgb(0, 255, 0), rgb(0, 0, 0)},
             [](int, int) { return 0; });
    // Names are misleading on purpose: the file menu is expected to show only View and Execute for
    // each of these.
    const std::vector<std::string> menu = {"View", "Execute"};
    // True only when every one of the 320 * 240 screen pixels has the colour, so a 64x48 picture
    // is expected to cover the whole screen.
    auto fills = [](SDL_Surface* picture, Uint32 color) {
        return countColor(picture, 0, 0, 320, 240, color) == 320 * 240;
    };
    CCommander commander(m_left.path(), m_right.path());
    // Listing order is "..", a.bmp, broken.gif, notes.txt, x.png, z.gif: three DOWNs reach
    // notes.txt.
    pressAll(commander, {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN});
    {
        // The picture viewer; R passes over the text file to the GIF; B
        // leaves the cursor on the GIF.
        FrameScript script(
            {{kDialog, {SDLK_LCTRL}}, {kPicture, {SDLK_BACKSPACE}}, {kPicture, {SDLK_LALT}}});
        // LCTRL opens the file menu; the script's LCTRL then chooses View.
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(3u, script.getNbSeen());
        EXPECT_TRUE(dialogShown(script.seen(0).picture, "notes.txt:", {}, menu, 0, rowY(3)));
        EXPECT_EQ(2u, script.seen(1).depth);
        // The PNG behind a .txt name opens in the picture viewer, filling the screen with red.
        EXPECT_TRUE(fills(script.seen(1).picture, mapRGB(255, 0, 0)));
        EXPECT_TRUE(fills(script.seen(2).picture, mapRGB(0, 255, 0)));
        commander.render(true);
        // Leaving the picture viewer moves the panel's cursor to the picture last shown.
        EXPECT_EQ(5, cursorRow(kLeft));
        EXPECT_TRUE(shows(kLeft, 5, "z.gif"));
    }
    {
        // The text file named like a picture: the text viewer.
        press(commander, SDLK_UP);
        FrameScript script({{kDialog, {SDLK_LCTRL}}, {kViewer, {SDLK_LALT}}});
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        EXPECT_TRUE(script.finished());
        commander.render(true);
        // The text viewer leaves the cursor on the file it showed.
        EXPECT_EQ(4, cursorRow(kLeft));
    }
    {
        // A broken picture: a box, and the cursor where it was.
        pressAll(commander, {SDLK_UP, SDLK_UP});
        FrameScript script({{kDialog, {SDLK_LCTRL}}, {kDialog, {SDLK_LCTRL}}});
        testing::internal::CaptureStderr();
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        const std::string errors = testing::internal::GetCapturedStderr();
        // The load failure is also written to stderr, starting with this prefix.
        EXPECT_EQ(0u, errors.find("Picture_utils::load: ")) << errors;
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(2u, script.getNbSeen());
        EXPECT_EQ(2u, script.seen(1).depth);
        EXPECT_TRUE(
            dialogShown(script.seen(1).picture, "Error:", {"Cannot read picture!"}, {"OK"}, 0, 0));
        commander.render(true);
        // After a failed load the cursor stays on the broken file.
        EXPECT_EQ(2, cursorRow(kLeft));
    }
}

TEST_F(CCommanderMenuTest, ViewRefusesWhatIsNotARegularFile)
{
    // Each of these reports the size 0 in the listing. A pipe would block
    // the viewer for good and a link to an endless device fill the memory:
    // the alarm ends a test that hangs.
    const struct
    {
        const char* what;
        const char* make;
    } cases[] = {
        {"named pipe", "mkfifo"},
        {"link to an endless device", "ln -s /dev/zero"},
        {"character device", "ln -s /dev/null"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "a");
        const std::string node = dir / "node";
        // Each tool gets the node's path quoted, so the command fails unless the node was made.
        ASSERT_EQ(0, system((std::string(c.make) + " '" + node + "'").c_str()));
        CCommander commander(dir.path(), m_right.path());
        // "a" is marked and the cursor moves to "node", row 2.
        pressAll(commander, {SDLK_DOWN, SDLK_ESCAPE});
        FrameScript script({{kDialog, {SDLK_LCTRL}}, {kDialog, {SDLK_LCTRL}}});
        // SDL catches the alarm signal: its default action ends the test.
        void (*const handler)(int) = signal(SIGALRM, SIG_DFL);
        // If the press never returns within 30 seconds, the default action ends the process
        // instead of hanging the run.
        alarm(30);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        // Whatever the commander wrote to stderr is dropped.
        testing::internal::GetCapturedStderr();
        // Cancelled before the old handler comes back, so no alarm fires later in the run.
        alarm(0);
        signal(SIGALRM, handler);
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(2u, script.getNbSeen());
        EXPECT_EQ(2u, script.seen(1).depth);
        EXPECT_TRUE(dialogShown(script.seen(1).picture, "Error:", {"File cannot be viewed!"},
                                {"OK"}, 0, 0));
        // Back on the main screen as it was.
        commander.render(true);
        EXPECT_EQ(2, cursorRow(kLeft));
        EXPECT_TRUE(showsSelected(kLeft, 1, "a"));
        EXPECT_TRUE(shows(kLeft, 2, "node"));
    }
}

TEST_F(CCommanderMenuTest, ExecuteOfAFileThatCannotRunShowsAnErrorAndStays)
{
    // A program for another processor: this program's own ELF header with
    // another machine number.
    std::string foreign = readFile("/proc/self/exe").substr(0, 64);
    ASSERT_EQ(64u, foreign.size());
    // Offset 18 is the low byte of the ELF header's machine field; XOR with 0x55 always changes
    // it.
    foreign[18] = static_cast<char>(foreign[18] ^ 0x55);
    const struct
    {
        const char* what;
        std::string content;
        mode_t mode;
        bool removed; // once listed
        std::string reason;
    } cases[] = {
        {"plain text", "notes\n", 0644, false, "Permission denied"},
        {"missing interpreter", "#!/nonexistent/interpreter -e\necho hi\n", 0755, false,
         "/nonexistent/interpreter: No such file or directory"},
        {"another processor", foreign, 0755, false, "Exec format error"},
        {"removed since the listing", "#!/bin/sh\n", 0755, true, "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "a");
        const std::string file = dir / "notes.txt";
        writeFile(file, c.content);
        // Only the plain-text case lacks the execute bits, which gives "Permission denied".
        ASSERT_EQ(0, chmod(file.c_str(), c.mode));
        CCommander commander(dir.path(), m_right.path());
        if (c.removed)
        {
            ASSERT_EQ(0, unlink(file.c_str()));
        }
        pressAll(commander, {SDLK_DOWN, SDLK_ESCAPE});
        // One DOWN reaches "Execute"; the error box is then closed with LCTRL.
        FrameScript script({{kDialog, {SDLK_DOWN, SDLK_LCTRL}}, {kDialog, {SDLK_LCTRL}}});
        testing::internal::CaptureStderr();
        EXPECT_TRUE(press(commander, SDLK_LCTRL));
        const std::string err = testing::internal::GetCapturedStderr();
        // One stderr line per failure, naming the full path and the reason.
        EXPECT_EQ("Error executing file " + file + ": " + c.reason + "\n", err);
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(2u, script.getNbSeen());
        EXPECT_EQ(2u, script.seen(1).depth);
        // The box names the file without its directory and repeats the reason as a second label.
        EXPECT_TRUE(dialogShown(script.seen(1).picture,
                                "Error:", {"Cannot execute notes.txt", c.reason}, {"OK"}, 0, 0));
        // The program goes on, on the main screen as it was.
        commander.render(true);
        EXPECT_EQ(2, cursorRow(kLeft));
        EXPECT_TRUE(showsSelected(kLeft, 1, "a"));
        EXPECT_TRUE(shows(kLeft, 2, "notes.txt"));
    }
}
} // namespace
