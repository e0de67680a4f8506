/*
 * Drives CPanel over temporary directories. It covers cursor moves and the view that follows them,
 * selection, opening and leaving folders, refresh, and falling back when a folder vanishes from
 * outside. The panel shows fourteen rows, and the camera helper derives the index of the top
 * visible row from the highlighted index minus its row. CPanelRenderTest paints the screen white,
 * renders a panel, and probes pixels and drawn text at fixed coordinates to check the cursor bar,
 * icons, colours, the size line and the clipping of long texts. Errors from failed listings are
 * captured from stderr and compared where a test checks them.
 */
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "CPanel.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// Where a panel whose directory has gone ends up: the start directory,
// or the root on a machine without it.
std::string fallbackPath()
{
    // The fallback depends on the machine, so tests compare against this value rather than a
    // constant.
    return exists("/boot/local") ? "/boot/local" : "/";
}

unsigned int camera(const CPanel& panel)
{
    // Index of the entry on the top row. For example, index 19 on row 13 gives a camera of 6.
    return panel.getHighlightedIndex() - panel.getHighlightedIndexRelative();
}

std::string numbered(const std::string& prefix, int i)
{
    // Two digits with a leading zero, so "f07" sorts before "f10" by name. Only i from 0 to 99
    // gives digits.
    return prefix + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
}

class CPanelTest : public testing::Test
{
protected:
    // Files f00, f01, ... : entry i + 1 of the listing is file fi.
    void makeFiles(const std::string& dir, int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(dir + "/" + numbered("f", i));
    }

    // Indices of the selected entries, for comparison with literal sets.
    static std::set<unsigned int> selection(const CPanel& panel) { return panel.getSelectList(); }

    TempDir m_dir;
};

TEST_F(CPanelTest, EmptyDirectoryOffersOnlyTheParentEntry)
{
    CPanel panel(m_dir.path(), 1);
    EXPECT_EQ(m_dir.path(), panel.getCurrentPath());
    EXPECT_EQ("..", panel.getHighlightedItem());
    EXPECT_TRUE(panel.isDirectoryHighlighted());
    // With ".." as the only entry, no move is possible in either direction.
    EXPECT_FALSE(panel.moveCursorDown(1));
    EXPECT_FALSE(panel.moveCursorUp(1));
    EXPECT_FALSE(panel.addToSelectList(true));
    // ".." is never part of the selection, so selectAll leaves it empty here.
    panel.selectAll();
    EXPECT_TRUE(panel.getSelectList().empty());
    EXPECT_EQ(0u, panel.getHighlightedIndex());
}

// One step of a cursor scenario and what it must leave behind.
struct Move
{
    // Direction of the move. Down calls moveCursorDown, otherwise moveCursorUp is called.
    bool down;
    // Number of entries to move, passed as the step.
    unsigned char step;
    // Expected return value, which is true only when the cursor changed entry.
    bool moved;
    unsigned int index;
    // Expected index of the top visible row, as computed by camera().
    unsigned int camera;
};

TEST_F(CPanelTest, CursorMovesStopAtTheEndsAndTheViewFollows)
{
    struct Case
    {
        int files; // entries are these files plus ".."
        std::vector<Move> moves;
    } cases[] = {
        // 14 entries fit: the view never moves.
        {13, {{true, 12, true, 12, 0}, {true, 1, true, 13, 0}, {true, 1, false, 13, 0}}},
        // 15 entries: the last one scrolls the view by one.
        {14, {{true, 13, true, 13, 0}, {true, 1, true, 14, 1}, {true, 13, false, 14, 1}}},
        // From 10 in 15 a page down stops on the last entry.
        {14, {{true, 10, true, 10, 0}, {true, 13, true, 14, 1}}},
        // From 5 a page up stops on "..".
        {14, {{true, 5, true, 5, 0}, {false, 13, true, 0, 0}, {false, 1, false, 0, 0}}},
        // Moving up scrolls only once the cursor leaves the top row.
        {29,
         {{true, 29, true, 29, 16},
          {false, 1, true, 28, 16},
          {false, 12, true, 16, 16},
          {false, 1, true, 15, 15},
          {false, 13, true, 2, 2},
          {true, 13, true, 15, 2},
          {true, 1, true, 16, 3}}},
    };
    // Each case gets a fresh folder and panel. In the last case, a move of 29 down reaches index
    // 29 with camera 29 - 13 = 16, the cursor on the bottom row.
    for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); ++c)
    {
        TempDir dir;
        makeFiles(dir.path(), cases[c].files);
        CPanel panel(dir.path(), 1);
        for (size_t m = 0; m < cases[c].moves.size(); ++m)
        {
            const Move& move = cases[c].moves[m];
            // The moves are applied in order, and each one is checked against the index and camera
            // that it leaves.
            const bool moved =
                move.down ? panel.moveCursorDown(move.step) : panel.moveCursorUp(move.step);
            EXPECT_EQ(move.moved, moved) << "case " << c << " move " << m;
            EXPECT_EQ(move.index, panel.getHighlightedIndex()) << "case " << c << " move " << m;
            EXPECT_EQ(move.camera, camera(panel)) << "case " << c << " move " << m;
        }
    }
}

TEST_F(CPanelTest, AddToSelectListTogglesAndSteps)
{
    makeFiles(m_dir.path(), 3);
    CPanel panel(m_dir.path(), 1);
    // ".." is never selected, and the cursor does not move off it.
    EXPECT_FALSE(panel.addToSelectList(true));
    EXPECT_EQ(0u, panel.getHighlightedIndex());
    EXPECT_TRUE(panel.getSelectList().empty());

    ASSERT_TRUE(panel.moveCursorDown(1));
    // Toggling with true marks entry 1 and steps the cursor on to 2. With false it marks entry 2
    // and stays.
    EXPECT_TRUE(panel.addToSelectList(true));
    EXPECT_EQ(2u, panel.getHighlightedIndex());
    EXPECT_TRUE(panel.addToSelectList(false));
    EXPECT_EQ(2u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<unsigned int>({1, 2}), selection(panel));

    // On the last entry the cursor stays; a second toggle undoes the first.
    ASSERT_TRUE(panel.moveCursorDown(1));
    // On the last entry the toggle still succeeds, but there is nowhere to step to.
    EXPECT_TRUE(panel.addToSelectList(true));
    EXPECT_EQ(3u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<unsigned int>({1, 2, 3}), selection(panel));
    EXPECT_TRUE(panel.addToSelectList(true));
    EXPECT_EQ(3u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<unsigned int>({1, 2}), selection(panel));

    panel.selectNone();
    EXPECT_TRUE(panel.getSelectList().empty());
}

TEST_F(CPanelTest, SelectAllGivesFullPathsDirectoriesFirst)
{
    makeDir(m_dir / "b");
    makeDir(m_dir / "A");
    writeFile(m_dir / "z");
    writeFile(m_dir / "Y");
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(2));
    ASSERT_TRUE(panel.addToSelectList(false));
    // selectAll takes every entry but "..". The cursor stays on index 2.
    panel.selectAll();
    EXPECT_EQ(2u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<unsigned int>({1, 2, 3, 4}), selection(panel));
    // The vector starts non-empty to show that getSelectList replaces its contents.
    std::vector<std::string> paths(1, "left over");
    panel.getSelectList(paths);
    // Full paths come in listing order: the directories A and b, then the files Y and z, with case
    // ignored.
    EXPECT_EQ(std::vector<std::string>({m_dir / "A", m_dir / "b", m_dir / "Y", m_dir / "z"}),
              paths);
    panel.selectNone();
    panel.getSelectList(paths);
    EXPECT_TRUE(paths.empty());
}

TEST_F(CPanelTest, FullPathsJoinWithOneSlashAlsoInTheRoot)
{
    CPanel root("/", 1);
    ASSERT_TRUE(root.moveCursorDown(1));
    const std::string name = root.getHighlightedItem();
    // In the root the name joins "/" without a doubled slash.
    EXPECT_EQ("/" + name, root.getHighlightedItemFull());
    ASSERT_TRUE(root.addToSelectList(false));
    std::vector<std::string> paths;
    root.getSelectList(paths);
    EXPECT_EQ(std::vector<std::string>({"/" + name}), paths);

    writeFile(m_dir / "a.txt");
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(1));
    EXPECT_EQ(m_dir / "a.txt", panel.getHighlightedItemFull());
}

TEST_F(CPanelTest, OpenOfTheOwnPathChangesNothing)
{
    makeFiles(m_dir.path(), 3);
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(2));
    ASSERT_TRUE(panel.addToSelectList(false));
    // Opening the path already shown returns false and resets neither the cursor nor the
    // selection.
    EXPECT_FALSE(panel.open(m_dir.path()));
    EXPECT_EQ(2u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<unsigned int>({2}), selection(panel));
}

TEST_F(CPanelTest, OpenOfAnotherPathStartsAtTheTopWithoutSelection)
{
    makeFiles(m_dir.path(), 20);
    TempDir other;
    writeFile(other / "only");
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(18));
    ASSERT_TRUE(panel.addToSelectList(false));
    // A new path puts the cursor on "..", the camera at 0, and empties the selection.
    EXPECT_TRUE(panel.open(other.path()));
    EXPECT_EQ(other.path(), panel.getCurrentPath());
    EXPECT_EQ(0u, panel.getHighlightedIndex());
    EXPECT_EQ(0u, camera(panel));
    EXPECT_TRUE(panel.getSelectList().empty());
    ASSERT_TRUE(panel.moveCursorDown(1));
    EXPECT_EQ("only", panel.getHighlightedItem());
}

TEST_F(CPanelTest, FailedOpenLeavesThePanelAsItWas)
{
    makeFiles(m_dir.path(), 20);
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(18));
    ASSERT_TRUE(panel.addToSelectList(false));
    const unsigned int cameraBefore = camera(panel);
    // A missing directory, and a file opened as the highlighted entry.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(panel.open(m_dir / "missing"));
    // Index 18 holds f17, a file. open() tries to list it and fails with the same message as the
    // missing path.
    EXPECT_FALSE(panel.open());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("CFileLister::list: Error opening dir " + (m_dir / "missing") + "\n" +
                  "CFileLister::list: Error opening dir " + (m_dir / "f17") + "\n",
              err);
    EXPECT_EQ(m_dir.path(), panel.getCurrentPath());
    EXPECT_EQ(18u, panel.getHighlightedIndex());
    EXPECT_EQ(cameraBefore, camera(panel));
    EXPECT_EQ("f17", panel.getHighlightedItem());
    EXPECT_EQ(std::set<unsigned int>({18}), selection(panel));
}

TEST_F(CPanelTest, OpenOfTheHighlightedEntryEntersAndLeaves)
{
    makeDir(m_dir / "a");
    makeDir(m_dir / "b");
    writeFile(m_dir / "b/inner");
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(2));
    // Index 2 is "b", and opening it lands on its ".." entry.
    EXPECT_TRUE(panel.open());
    EXPECT_EQ(m_dir / "b", panel.getCurrentPath());
    EXPECT_EQ(0u, panel.getHighlightedIndex());
    // ".." goes back up with the cursor on the directory just left.
    EXPECT_TRUE(panel.open());
    EXPECT_EQ(m_dir.path(), panel.getCurrentPath());
    EXPECT_EQ("b", panel.getHighlightedItem());
    EXPECT_EQ(2u, panel.getHighlightedIndex());
}

TEST_F(CPanelTest, GoToParentDirPutsTheCursorOnTheDirectoryLeft)
{
    makeDir(m_dir / "a");
    for (int i = 0; i < 30; ++i)
        makeDir(m_dir / ("a/" + numbered("d", i)));
    // d25 is entry 26, after ".." and d00 to d24. The camera becomes 26 - 13 = 13.
    CPanel panel(m_dir / "a/d25", 1);
    EXPECT_TRUE(panel.goToParentDir());
    EXPECT_EQ(m_dir / "a", panel.getCurrentPath());
    EXPECT_EQ("d25", panel.getHighlightedItem());
    EXPECT_EQ(26u, panel.getHighlightedIndex());
    // The view follows the cursor down to the last row.
    EXPECT_EQ(13u, panel.getHighlightedIndexRelative());
    EXPECT_TRUE(panel.goToParentDir());
    EXPECT_EQ(m_dir.path(), panel.getCurrentPath());
    EXPECT_EQ("a", panel.getHighlightedItem());
}

TEST_F(CPanelTest, GoToParentDirEndsAtTheRoot)
{
    // The temporary folder's top component, e.g. "tmp" of "/tmp/...".
    const std::string top = m_dir.path().substr(0, m_dir.path().find('/', 1));
    ASSERT_FALSE(top.empty());
    CPanel panel(top, 1);
    // From the temporary folder's top component, one level up is the root.
    EXPECT_TRUE(panel.goToParentDir());
    EXPECT_EQ("/", panel.getCurrentPath());
    EXPECT_EQ(top.substr(1), panel.getHighlightedItem());
    const unsigned int index = panel.getHighlightedIndex();
    EXPECT_NE(0u, index);
    // At the root there is no parent, so the call fails and the cursor does not move.
    EXPECT_FALSE(panel.goToParentDir());
    EXPECT_EQ(index, panel.getHighlightedIndex());
    // Opening ".." in the root lists the root again, cursor on "..".
    ASSERT_TRUE(panel.moveCursorUp(255));
    EXPECT_TRUE(panel.open());
    EXPECT_EQ("/", panel.getCurrentPath());
    EXPECT_EQ(0u, panel.getHighlightedIndex());
}

TEST_F(CPanelTest, AFolderRemovedFromOutsideGivesWayToTheNearestThatExists)
{
    // The panel shows a/b/c, scrolled down; then a folder on the way is
    // removed from outside, and a key or a refresh must bring the panel to
    // the nearest folder that still exists, without the old entries.
    enum T_ACTION
    {
        // Goes up with goToParentDir.
        T_ACTION_B,
        // Moves to ".." and opens it.
        T_ACTION_A_ON_PARENT,
        // Calls refresh on the current folder.
        T_ACTION_REFRESH
    };
    const struct
    {
        const char* what;
        const char* removed;
        T_ACTION action;
        const char* nearest;
        // Names expected in the folder the panel ends up in, from ".." on.
        std::vector<std::string> names;
    } cases[] = {
        {"B, the folder itself", "a/b/c", T_ACTION_B, "a/b", {".."}},
        {"B, the folder and its parent", "a/b", T_ACTION_B, "a", {"..", "kept"}},
        {"B, three levels", "a", T_ACTION_B, "", {"..", "other"}},
        {"A on .., the folder and its parent", "a/b", T_ACTION_A_ON_PARENT, "a", {"..", "kept"}},
        {"refresh, the folder itself", "a/b/c", T_ACTION_REFRESH, "a/b", {".."}},
        {"refresh, three levels", "a", T_ACTION_REFRESH, "", {"..", "other"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        makeDir(dir / "a");
        makeDir(dir / "a/kept");
        makeDir(dir / "other");
        makeDir(dir / "a/b");
        makeDir(dir / "a/b/c");
        makeFiles(dir / "a/b/c", 20);
        CPanel panel(dir / "a/b/c", 1);
        // The cursor is at index 20 (f19) on the bottom row, so the camera is 20 - 13 = 7.
        ASSERT_TRUE(panel.moveCursorDown(20));
        ASSERT_TRUE(panel.addToSelectList(false));
        ASSERT_EQ(7u, camera(panel));
        // The folder is removed from outside the panel, through the shell.
        ASSERT_EQ(0, system(("rm -rf '" + (dir / c.removed) + "'").c_str()));
        testing::internal::CaptureStderr();
        if (c.action == T_ACTION_B)
        {
            EXPECT_TRUE(panel.goToParentDir());
        }
        else if (c.action == T_ACTION_A_ON_PARENT)
        {
            ASSERT_TRUE(panel.moveCursorUp(255));
            EXPECT_TRUE(panel.open());
        }
        else
            panel.refresh();
        // The error output differs between cases, so it is captured only to keep it quiet.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(*c.nearest ? dir / c.nearest : dir.path(), panel.getCurrentPath());
        EXPECT_EQ(0u, panel.getHighlightedIndex());
        EXPECT_EQ(0u, camera(panel));
        EXPECT_TRUE(panel.getSelectList().empty());
        // Only what is there is listed.
        std::vector<std::string> names(1, panel.getHighlightedItem());
        // Walks down to the end and collects every name the panel lists.
        while (panel.moveCursorDown(1))
            names.push_back(panel.getHighlightedItem());
        EXPECT_EQ(c.names, names);
    }
}

TEST_F(CPanelTest, AOnAnEntryRemovedFromOutsideReadsTheFolderAgain)
{
    makeDir(m_dir / "a");
    makeDir(m_dir / "b");
    writeFile(m_dir / "file");
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(2));
    ASSERT_EQ("b", panel.getHighlightedItem());
    // "b" vanishes while highlighted, so open() has nothing to enter.
    ASSERT_EQ(0, rmdir((m_dir / "b").c_str()));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(panel.open());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_dir.path(), panel.getCurrentPath());
    // The folder is read again, and index 2 now holds "file", the last entry.
    EXPECT_EQ(2u, panel.getHighlightedIndex());
    EXPECT_EQ("file", panel.getHighlightedItem());
    EXPECT_FALSE(panel.moveCursorDown(1));
}

TEST_F(CPanelTest, RefreshKeepsAValidCursorAndDropsTheSelection)
{
    makeFiles(m_dir.path(), 5);
    CPanel panel(m_dir.path(), 1);
    ASSERT_TRUE(panel.moveCursorDown(2));
    ASSERT_TRUE(panel.addToSelectList(false));
    // "a_new_first_file" sorts before "f00", so every file shifts down one index.
    writeFile(m_dir / "a_new_first_file");
    panel.refresh();
    // Refresh keeps the index, not the name: index 2 now shows f00, where f01 was.
    EXPECT_EQ(2u, panel.getHighlightedIndex());
    EXPECT_EQ("f00", panel.getHighlightedItem());
    EXPECT_TRUE(panel.getSelectList().empty());

    // The highlighted last file goes: the cursor moves to the new last one.
    ASSERT_TRUE(panel.moveCursorDown(255));
    ASSERT_EQ("f04", panel.getHighlightedItem());
    ASSERT_EQ(0, unlink((m_dir / "f04").c_str()));
    panel.refresh();
    // With seven entries f04 was index 6. After it goes, six remain, and the cursor is clamped to
    // the new last index 5, f03.
    EXPECT_EQ(5u, panel.getHighlightedIndex());
    EXPECT_EQ("f03", panel.getHighlightedItem());
}

TEST_F(CPanelTest, RefreshAfterTheDirectoryWentFallsBack)
{
    makeDir(m_dir / "gone");
    makeFiles(m_dir / "gone", 20);
    CPanel panel(m_dir / "gone", 1);
    ASSERT_TRUE(panel.moveCursorDown(20));
    ASSERT_TRUE(panel.addToSelectList(false));
    ASSERT_EQ(0, system(("rm -rf '" + (m_dir / "gone") + "'").c_str()));
    testing::internal::CaptureStderr();
    panel.refresh();
    const std::string err = testing::internal::GetCapturedStderr();
    // The message must begin the output. More may follow while the panel falls back.
    EXPECT_EQ(0u, err.find("CFileLister::list: Error opening dir " + (m_dir / "gone") + "\n"));
    // The nearest folder that is left.
    EXPECT_EQ(m_dir.path(), panel.getCurrentPath());
    EXPECT_EQ(0u, panel.getHighlightedIndex());
    EXPECT_EQ(0u, camera(panel));
    EXPECT_TRUE(panel.getSelectList().empty());
    EXPECT_EQ("..", panel.getHighlightedItem());
}

TEST_F(CPanelTest, StartPathThatCannotBeListedFallsBack)
{
    testing::internal::CaptureStderr();
    CPanel panel(m_dir / "missing", 162);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, err.find("CFileLister::list: Error opening dir " + (m_dir / "missing") + "\n"));
    EXPECT_EQ(fallbackPath(), panel.getCurrentPath());
    EXPECT_EQ("..", panel.getHighlightedItem());
    if (fallbackPath() == "/")
    {
        // Only the root offers more entries than ".." here.
        EXPECT_TRUE(panel.moveCursorDown(1));
    }
}

// Drawing: the screen is painted white first, as the commander's background
// is white behind the rows.
class CPanelRenderTest : public CPanelTest
{
protected:
    void SetUp() override
    {
        m_resources = CResourceManager::instance();
        m_font = m_resources->getFont();
        ASSERT_NE(nullptr, m_font);
        ASSERT_NE(nullptr, m_resources->getSurface(CResourceManager::T_SURFACE_FOLDER));
        // Names are drawn this far right of the panel's x, past the folder icon and a 2-pixel gap.
        m_nameOffset = m_resources->getSurface(CResourceManager::T_SURFACE_FOLDER)->w + 2;
        m_textHeight = TTF_FontHeight(m_font);
        clearScreen(255, 255, 255);
    }

    SDL_Surface* surface(CResourceManager::T_SURFACE index) const
    {
        return m_resources->getSurface(index);
    }

    bool nameDrawn(int x, int row, const std::string& name, const SDL_Color& color) const
    {
        // Rows start at y 17 and are 15 pixels tall. A row's text is checked 2 pixels below its
        // top.
        return textDrawnAt(x + m_nameOffset, 19 + 15 * row, m_font, name, color);
    }

    // The size value ends at x + 156, with nothing of its colour to the
    // right of it up to the panel's edge.
    bool sizeShown(int x, const std::string& value) const
    {
        // The check is limited to the 320-pixel screen. For x = 162, x + 159 is 321, so right
        // becomes 320.
        const int right = std::min(x + 159, 320);
        return textDrawnAt(x + 156 - textWidth(m_font, value), 228, m_font, value,
                           Globals::g_colorTextTitle) &&
               countColor(Globals::g_screen, x + 156, 228, right - (x + 156), 12,
                          mapRGB(233, 229, 227)) == 0;
    }

    const CResourceManager* m_resources = nullptr;
    TTF_Font* m_font = nullptr;
    // Set in SetUp from the folder icon's width.
    int m_nameOffset = 0;
    // Font height, used as the height of the areas probed for stray text.
    int m_textHeight = 0;
};

TEST_F(CPanelRenderTest, CursorBarShowsTheFocus)
{
    makeFiles(m_dir.path(), 5);
    const Uint32 white = mapRGB(255, 255, 255);
    struct Case
    {
        int x;
        bool focus;
        // Expected bar colour, which depends on whether the panel is drawn focused.
        Uint32 bar;
    } cases[] = {
        {1, true, mapRGB(232, 152, 80)},
        {1, false, mapRGB(232, 201, 173)},
        {162, true, mapRGB(232, 152, 80)},
        {162, false, mapRGB(232, 201, 173)},
    };
    for (const Case& c : cases)
    {
        CPanel panel(m_dir.path(), static_cast<Sint16>(c.x));
        ASSERT_TRUE(panel.moveCursorDown(2));
        clearScreen(255, 255, 255);
        panel.render(c.focus);
        // Row 2 starts at 17 + 30 = 47.
        const int top = 17 + 15 * 2;
        // The bar starts one pixel left of x and ends at x + 157, spanning the full row height.
        EXPECT_EQ(c.bar, screenPixel(c.x - 1, top)) << c.x << " " << c.focus;
        EXPECT_EQ(c.bar, screenPixel(c.x + 157, top + 14)) << c.x << " " << c.focus;
        // 159 by 15 pixels exactly.
        EXPECT_EQ(white, screenPixel(c.x - 1, top - 1));
        EXPECT_EQ(white, screenPixel(c.x - 1, top + 15));
        // For x = 162, x + 158 is 320, off the screen, so that edge cannot be probed.
        if (c.x + 158 < 320)
        {
            EXPECT_EQ(white, screenPixel(c.x + 158, top));
        }
        // For x = 1, x - 2 would be off the screen.
        if (c.x > 1)
        {
            EXPECT_EQ(white, screenPixel(c.x - 2, top));
        }
        // The colour of the other focus state appears nowhere on the screen.
        EXPECT_EQ(0, countColor(Globals::g_screen, 0, 0, 320, 240,
                                c.focus ? mapRGB(232, 201, 173) : mapRGB(232, 152, 80)));
        EXPECT_TRUE(nameDrawn(c.x, 2, "f01", Globals::g_colorTextNormal));
    }
}

TEST_F(CPanelRenderTest, RowsShowIconsAndColoursByKindAndSelection)
{
    makeDir(m_dir / "dir");
    makeDir(m_dir / "picked");
    writeFile(m_dir / "plain");
    writeFile(m_dir / "marked");
    CPanel panel(m_dir.path(), 162);
    // Rows: .. dir picked marked plain
    ASSERT_TRUE(panel.moveCursorDown(2));
    ASSERT_TRUE(panel.addToSelectList(true));
    ASSERT_TRUE(panel.addToSelectList(false));
    panel.render(true);
    EXPECT_TRUE(nameDrawn(162, 0, "..", Globals::g_colorTextDir));
    EXPECT_TRUE(nameDrawn(162, 1, "dir", Globals::g_colorTextDir));
    EXPECT_TRUE(nameDrawn(162, 2, "picked", Globals::g_colorTextSelected));
    EXPECT_TRUE(nameDrawn(162, 3, "marked", Globals::g_colorTextSelected));
    EXPECT_TRUE(nameDrawn(162, 4, "plain", Globals::g_colorTextNormal));
    // Icons sit at each row's top: 17, 32, 47, 62 and 77 for rows 0 to 4.
    EXPECT_TRUE(imageDrawnAt(surface(CResourceManager::T_SURFACE_UP), 162, 17));
    EXPECT_TRUE(imageDrawnAt(surface(CResourceManager::T_SURFACE_FOLDER), 162, 32));
    EXPECT_TRUE(imageDrawnAt(surface(CResourceManager::T_SURFACE_FOLDER), 162, 47));
    EXPECT_TRUE(imageDrawnAt(surface(CResourceManager::T_SURFACE_FILE), 162, 62));
    EXPECT_TRUE(imageDrawnAt(surface(CResourceManager::T_SURFACE_FILE), 162, 77));
    // Nothing below the last entry.
    EXPECT_EQ(159 * (227 - 92),
              countColor(Globals::g_screen, 161, 92, 159, 227 - 92, mapRGB(255, 255, 255)));
}

TEST_F(CPanelRenderTest, SizeLineShowsGroupedBytesOrADash)
{
    writeFile(m_dir / "small", std::string(1234, 'x'));
    writeFile(m_dir / "huge");
    ASSERT_EQ(0, truncate((m_dir / "huge").c_str(), static_cast<off_t>(5ULL << 30)));
    makeDir(m_dir / "sub");
    CPanel panel(m_dir.path(), 1);
    struct Case
    {
        unsigned char down;
        const char* value;
    } cases[] = {{0, "-"}, {1, "-"}, {1, "5,368,709,120"}, {1, "1,234"}};
    for (const Case& c : cases)
    {
        if (c.down)
        {
            ASSERT_TRUE(panel.moveCursorDown(c.down));
        }
        for (int x : {1, 162})
        {
            // A fresh panel at each x is moved to the same index, so both positions render the
            // same entry.
            CPanel shown(m_dir.path(), static_cast<Sint16>(x));
            shown.moveCursorDown(static_cast<unsigned char>(panel.getHighlightedIndex()));
            clearScreen(255, 255, 255);
            shown.render(false);
            EXPECT_TRUE(textDrawnAt(x + 2, 228, m_font, "Size:", Globals::g_colorTextTitle));
            EXPECT_TRUE(sizeShown(x, c.value)) << c.value << " at " << x;
        }
    }
}

TEST_F(CPanelRenderTest, LongPathShowsItsEndAndLongNameItsBeginning)
{
    const std::string deep = m_dir / "a_rather_long_directory_name_for_the_title";
    makeDir(deep);
    const std::string name = "a_file_name_much_too_long_for_its_column_of_the_panel.txt";
    writeFile(deep + "/" + name);
    const int pathWidth = textWidth(m_font, deep);
    // Both texts are wider than their columns, so clipping takes effect.
    ASSERT_GT(pathWidth, 158);
    ASSERT_GT(textWidth(m_font, name), 160);
    for (int x : {1, 162})
    {
        CPanel panel(deep, static_cast<Sint16>(x));
        clearScreen(255, 255, 255);
        panel.render(true);
        // The title shows only the last 158 pixels of the path, skipping its first pathWidth -
        // 158.
        EXPECT_TRUE(
            textDrawnAt(x, 3, m_font, deep, Globals::g_colorTextTitle, pathWidth - 158, 158));
        // The name in row 1 is drawn from its start and cut at 140 pixels.
        EXPECT_TRUE(
            textDrawnAt(x + m_nameOffset, 34, m_font, name, Globals::g_colorTextNormal, 0, 140));
        // Nothing of either text beyond its column.
        const int nameEnd = x + m_nameOffset + 140;
        EXPECT_EQ(0, countColor(Globals::g_screen, nameEnd, 34, 320 - nameEnd, m_textHeight,
                                mapRGB(70, 27, 10)));
        // Only the left panel has screen space right of its title column to probe.
        if (x == 1)
        {
            EXPECT_EQ(0, countColor(Globals::g_screen, x + 158, 3, 320 - (x + 158), m_textHeight,
                                    mapRGB(233, 229, 227)));
        }
    }
    // A short title is drawn whole.
    CPanel root("/", 1);
    clearScreen(255, 255, 255);
    root.render(true);
    EXPECT_TRUE(textDrawnAt(1, 3, m_font, "/", Globals::g_colorTextTitle));
}

TEST_F(CPanelRenderTest, ScrolledViewShowsFourteenRowsFromTheCamera)
{
    makeFiles(m_dir.path(), 30);
    CPanel panel(m_dir.path(), 1);
    // Down 19 puts index 19 on the bottom row, so the camera is 19 - 13 = 6.
    ASSERT_TRUE(panel.moveCursorDown(19));
    ASSERT_EQ(6u, camera(panel));
    panel.render(true);
    // Row 0 shows entry 6, which is file f05; row 13 the cursor's entry, f18.
    EXPECT_TRUE(nameDrawn(1, 0, "f05", Globals::g_colorTextNormal));
    EXPECT_TRUE(nameDrawn(1, 13, "f18", Globals::g_colorTextNormal));
    // The bar starts one pixel left of x = 1, on row 13.
    EXPECT_EQ(mapRGB(232, 152, 80), screenPixel(0, 17 + 15 * 13));
    EXPECT_TRUE(imageDrawnAt(surface(CResourceManager::T_SURFACE_FILE), 1, 17));
    // Entry 20 (f19) exists but gets no fifteenth row: neither its icon nor
    // its name below the fourteenth row.
    EXPECT_FALSE(imageDrawnAt(surface(CResourceManager::T_SURFACE_FILE), 1, 17 + 15 * 14));
    EXPECT_EQ(0, countColor(Globals::g_screen, 0, 17 + 15 * 14, 160, 240 - (17 + 15 * 14),
                            mapRGB(70, 27, 10)));
}

TEST_F(CPanelRenderTest, RefreshOfAShorterListFillsTheRows)
{
    // 60 files, the cursor on the last; then the last 40 go: 21 entries.
    // Alone the view would start at the new last entry and show one row.
    makeFiles(m_dir.path(), 60);
    CPanel panel(m_dir.path(), 1);
    // 61 entries. The last is index 60, and the camera is 60 - 13 = 47.
    ASSERT_TRUE(panel.moveCursorDown(255));
    ASSERT_EQ(47u, camera(panel));
    for (int i = 20; i < 60; ++i)
        ASSERT_EQ(0, unlink((m_dir / numbered("f", i)).c_str()));
    panel.refresh();
    // 21 entries remain. The cursor is clamped to 20, and the camera drops to 7 so that all
    // fourteen rows are filled.
    EXPECT_EQ(20u, panel.getHighlightedIndex());
    EXPECT_EQ(7u, camera(panel));
    EXPECT_EQ(13u, panel.getHighlightedIndexRelative());
    panel.render(true);
    // Row r shows entry 7 + r, which is file f(r + 6).
    for (int row = 0; row < 14; ++row)
        EXPECT_TRUE(nameDrawn(1, row, numbered("f", row + 6), Globals::g_colorTextNormal)) << row;
    EXPECT_EQ(mapRGB(232, 152, 80), screenPixel(0, 17 + 15 * 13));

    // Shorter still, the cursor in the middle of the old view: it stays on
    // its entry, and the view ends with the list.
    ASSERT_TRUE(panel.moveCursorUp(3));
    for (int i = 18; i < 20; ++i)
        ASSERT_EQ(0, unlink((m_dir / numbered("f", i)).c_str()));
    panel.refresh();
    EXPECT_EQ(17u, panel.getHighlightedIndex());
    EXPECT_EQ(5u, camera(panel));
    EXPECT_EQ(12u, panel.getHighlightedIndexRelative());
}

TEST_F(CPanelRenderTest, CursorOfAFailedGoToParentStaysInTheRows)
{
    makeDir(m_dir / "a");
    makeDir(m_dir / "a/b");
    makeFiles(m_dir / "a/b", 20);
    CPanel panel(m_dir / "a/b", 1);
    ASSERT_TRUE(panel.moveCursorDown(20));
    // Removing "a" takes "a/b" with it, leaving only the temporary folder.
    ASSERT_EQ(0, system(("rm -rf '" + (m_dir / "a") + "'").c_str()));
    testing::internal::CaptureStderr();
    // The nearest folder that is left is shown.
    ASSERT_TRUE(panel.goToParentDir());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(m_dir.path(), panel.getCurrentPath());
    panel.render(true);
    // The bar lies on the ".." row at the top, not over the title line.
    EXPECT_EQ(mapRGB(232, 152, 80), screenPixel(0, 17));
    EXPECT_EQ(0, countColor(Globals::g_screen, 0, 0, 320, 17, mapRGB(232, 152, 80)));
    EXPECT_TRUE(nameDrawn(1, 0, "..", Globals::g_colorTextDir));
}
} // namespace
