#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCommander.h"
#include "CSettings.h"
#include "CommanderFixture.h"
#include "FrameScript.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
const FrameScript::T_KIND kDialog = FrameScript::T_KIND_DIALOG;
const FrameScript::T_KIND kKeyboard = FrameScript::T_KIND_KEYBOARD;

const std::vector<std::string> kSorts = {"Name", "Extension", "Size", "Date"};
const std::vector<std::string> kDirections = {"Ascending", "Descending"};

// Keys that move the system menu's highlight from its first option to the
// option numbered n, and choose it.
std::vector<SDLKey> choose(int n)
{
    std::vector<SDLKey> keys(static_cast<std::size_t>(n - 1), SDLK_DOWN);
    keys.push_back(SDLK_LCTRL);
    return keys;
}

std::vector<std::string> systemOptions(const char* hidden)
{
    return {"Select all", "Select none", "New directory", "Disk info",
            "Quit",       "Sort by...",  hidden,          "Find..."};
}

// The system menu's sort order, hidden files and find, driven through the
// main screen's keys with a frame script answering its windows.
class SystemMenuListingTest : public CommanderFixture
{
protected:
    // The names shown in the rows of a panel, from the first, in its colours.
    testing::AssertionResult rows(int x, const std::vector<std::string>& names)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            const int row = static_cast<int>(i);
            if (!shows(x, row, names[i]) && !showsDir(x, row, names[i]) &&
                !showsSelected(x, row, names[i]))
                return testing::AssertionFailure() << "row " << row << " is not " << names[i];
        }
        return testing::AssertionSuccess();
    }

    std::string settingsFile() const { return m_settings / CSettings::kFileName; }
};

TEST_F(SystemMenuListingTest, SortByOrdersBothPanelsAndIsKeptForTheNextStart)
{
    writeFile(m_left / "a.txt", "333");
    writeFile(m_left / "b.c", "1");
    writeFile(m_left / "c.a", "22");
    makeDir(m_left / "zdir");
    writeFile(m_right / "x", "1");
    writeFile(m_right / "y", "55555");
    {
        CCommander commander(m_left.path(), m_right.path());
        // The cursor on b.c, row 3.
        pressAll(commander, {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN});
        FrameScript script({
            {kDialog, choose(6)},
            {kDialog, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}}, // "Size"
            {kDialog, {SDLK_DOWN, SDLK_LCTRL}},            // "Descending"
        });
        EXPECT_TRUE(press(commander, SDLK_LSHIFT));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(3u, script.getNbSeen());
        EXPECT_TRUE(dialogShown(script.seen(0).picture, "System:", {},
                                systemOptions("Hide hidden files"), 0, rowY(3)));
        // Each choice opens on the current one, where the menu was.
        EXPECT_TRUE(dialogShown(script.seen(1).picture, "Sort by:", {}, kSorts, 0, rowY(3)));
        EXPECT_TRUE(dialogShown(script.seen(2).picture, "Order:", {}, kDirections, 0, rowY(3)));
        commander.render(true);
        EXPECT_TRUE(rows(kLeft, {"..", "zdir", "a.txt", "c.a", "b.c"}));
        EXPECT_TRUE(rows(kRight, {"..", "y", "x"}));
        // The cursor stayed on b.c.
        EXPECT_EQ(4, cursorRow(kLeft));
        EXPECT_EQ(0, cursorRow(kRight));
    }
    EXPECT_EQ("hidden=shown\norder=descending\nsort=size\n", readFile(settingsFile()));

    // The next start lists the same way; the choice is offered from there,
    // and cancelling either menu changes nothing.
    CCommander commander(m_left.path(), m_right.path());
    commander.render(true);
    EXPECT_TRUE(rows(kLeft, {"..", "zdir", "a.txt", "c.a", "b.c"}));
    for (const bool atDirection : {false, true})
    {
        SCOPED_TRACE(atDirection ? "cancelled at the direction" : "cancelled at the key");
        std::vector<FrameScript::T_STEP> steps = {{kDialog, choose(6)},
                                                  {kDialog, {SDLK_UP, SDLK_LALT}}};
        if (atDirection)
            steps = {
                {kDialog, choose(6)}, {kDialog, {SDLK_UP, SDLK_LCTRL}}, {kDialog, {SDLK_LALT}}};
        FrameScript script(steps);
        EXPECT_TRUE(press(commander, SDLK_LSHIFT));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(steps.size(), script.getNbSeen());
        EXPECT_TRUE(dialogShown(script.seen(1).picture, "Sort by:", {}, kSorts, 0, rowY(0), 2));
        if (atDirection)
        {
            EXPECT_TRUE(
                dialogShown(script.seen(2).picture, "Order:", {}, kDirections, 0, rowY(0), 1));
        }
        commander.render(true);
        EXPECT_TRUE(rows(kLeft, {"..", "zdir", "a.txt", "c.a", "b.c"}));
    }
    EXPECT_EQ("hidden=shown\norder=descending\nsort=size\n", readFile(settingsFile()));
}

TEST_F(SystemMenuListingTest, HiddenFilesAreHiddenAndShownInBothPanels)
{
    writeFile(m_left / ".dot");
    writeFile(m_left / "vis");
    makeDir(m_right / ".conf");
    writeFile(m_right / "s");
    CCommander commander(m_left.path(), m_right.path());
    pressAll(commander, {SDLK_RIGHT, SDLK_DOWN});
    FrameScript hide({{kDialog, choose(7)}});
    EXPECT_TRUE(press(commander, SDLK_LSHIFT));
    EXPECT_TRUE(hide.finished());
    commander.render(true);
    EXPECT_TRUE(rows(kLeft, {"..", "vis"}));
    EXPECT_TRUE(rows(kRight, {"..", "s"}));
    // The right panel's cursor was on .conf: it moved on to s.
    EXPECT_EQ(1, cursorRow(kRight));
    EXPECT_EQ("hidden=hidden\norder=ascending\nsort=name\n", readFile(settingsFile()));

    // The option now says it shows them.
    FrameScript show({{kDialog, choose(7)}});
    EXPECT_TRUE(press(commander, SDLK_LSHIFT));
    EXPECT_TRUE(show.finished());
    ASSERT_EQ(1u, show.getNbSeen());
    EXPECT_TRUE(dialogShown(show.seen(0).picture, "System:", {}, systemOptions("Show hidden files"),
                            0, rowY(1)));
    commander.render(true);
    EXPECT_TRUE(rows(kLeft, {"..", ".dot", "vis"}));
    EXPECT_TRUE(rows(kRight, {"..", ".conf", "s"}));
    EXPECT_EQ(2, cursorRow(kRight));
    EXPECT_EQ("hidden=shown\norder=ascending\nsort=name\n", readFile(settingsFile()));
}

TEST_F(SystemMenuListingTest, FindMovesTheFocusedPanelsCursorToTheNextName)
{
    makeDir(m_left / "Archive");
    writeFile(m_left / "apple");
    writeFile(m_left / "Apricot");
    writeFile(m_left / "banana");
    writeFile(m_right / "again");
    // Left: 0 "..", 1 Archive, 2 apple, 3 Apricot, 4 banana.
    CCommander commander(m_left.path(), m_right.path());
    const struct
    {
        const char* what;
        std::vector<SDLKey> keys;
        // The text the keyboard starts with.
        const char* initial;
        int row;
        bool notFound;
    } cases[] = {
        // The cursor starts on key "a".
        {"a, from the top", {SDLK_LCTRL, SDLK_RETURN}, "", 1, false},
        {"a again: the next", {SDLK_RETURN}, "a", 2, false},
        {"a again", {SDLK_RETURN}, "a", 3, false},
        {"a again, round to the top", {SDLK_RETURN}, "a", 1, false},
        {"b", {SDLK_LSHIFT, SDLK_RIGHT, SDLK_LCTRL, SDLK_RETURN}, "a", 4, false},
        // Key 25 is "z": left from key 13 wraps to the row's end.
        {"z", {SDLK_LSHIFT, SDLK_DOWN, SDLK_LEFT, SDLK_LCTRL, SDLK_RETURN}, "b", 4, true},
        {"cancelled", {SDLK_LSHIFT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LCTRL, SDLK_LALT}, "z", 4, false},
        {"accepted empty", {SDLK_LSHIFT, SDLK_RETURN}, "z", 4, false},
        // "a", then key 15 "p" and key 17 "r" of the second row.
        {"apr",
         {SDLK_LSHIFT, SDLK_LCTRL, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_LCTRL, SDLK_RIGHT,
          SDLK_RIGHT, SDLK_LCTRL, SDLK_RETURN},
         "z",
         3,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<FrameScript::T_STEP> steps = {{kDialog, choose(8)}, {kKeyboard, c.keys}};
        if (c.notFound)
            steps.push_back({kDialog, {SDLK_LCTRL}});
        FrameScript script(steps);
        EXPECT_TRUE(press(commander, SDLK_LSHIFT));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(steps.size(), script.getNbSeen());
        EXPECT_EQ(c.initial, script.seen(1).text);
        if (c.notFound)
        {
            EXPECT_TRUE(
                dialogShown(script.seen(2).picture, "Find:", {"Not found: z"}, {"OK"}, 0, 0));
        }
        commander.render(true);
        EXPECT_EQ(c.row, cursorRow(kLeft));
        EXPECT_EQ(0, cursorRow(kRight));
    }
    // In the focused panel only.
    pressAll(commander, {SDLK_RIGHT});
    FrameScript script(
        {{kDialog, choose(8)},
         {kKeyboard, {SDLK_LSHIFT, SDLK_LSHIFT, SDLK_LSHIFT, SDLK_LCTRL, SDLK_RETURN}}});
    EXPECT_TRUE(press(commander, SDLK_LSHIFT));
    EXPECT_TRUE(script.finished());
    commander.render(true);
    EXPECT_EQ(1, cursorRow(kRight));
    EXPECT_EQ(3, cursorRow(kLeft));
}
} // namespace
