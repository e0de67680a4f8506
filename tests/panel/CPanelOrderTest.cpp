#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CPanel.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
typedef CFileLister::T_ORDER Order;

// Moves the cursor onto the entry of that name.
void highlight(CPanel& panel, const std::string& name)
{
    while (panel.moveCursorUp(255))
        ;
    while (panel.getHighlightedItem() != name)
        ASSERT_TRUE(panel.moveCursorDown(1)) << name << " not listed";
}

std::set<std::string> selectedNames(const CPanel& panel)
{
    std::vector<std::string> paths;
    panel.getSelectList(paths);
    std::set<std::string> names;
    for (const std::string& path : paths)
        names.insert(path.substr(path.rfind('/') + 1));
    return names;
}

TEST(CPanelFindTest, FindsNamesByTheirStartFromTheTopOrFromTheCursorOn)
{
    TempDir dir;
    makeDir(dir / "Docs");
    makeDir(dir / "music");
    const char* const files[] = {"a.txt",
                                 "Apple",
                                 "apricot",
                                 "banana",
                                 "\xC3\x89"
                                 "clair",
                                 "\xC3\xA9"
                                 "clair"};
    for (const char* name : files)
        writeFile(dir / name);
    // 0 "..", 1 Docs, 2 music, 3 a.txt, 4 Apple, 5 apricot, 6 banana,
    // 7 "Éclair", 8 "éclair".
    const struct
    {
        const char* text;
        bool next;
        unsigned int before;
        bool found;
        unsigned int after;
    } cases[] = {
        {"ap", false, 0, true, 4},
        {"AP", false, 6, true, 4},
        {"aP", true, 4, true, 5},
        {"ap", true, 5, true, 4},   // round to the top
        {"a", true, 8, true, 3},    // from the last entry
        {"docs", true, 1, true, 1}, // the only one is the cursor's
        {"M", false, 0, true, 2},   // folders too
        {"a.", false, 8, true, 3},
        {"..", false, 3, false, 3}, // ".." is never found
        {".", true, 0, false, 0},
        {"x", false, 5, false, 5},
        {"apricots", false, 2, false, 2},
        {"", false, 4, false, 4},
        // Letters beyond ASCII are compared as they are written.
        {"\xC3\xA9", false, 0, true, 8},
        {"\xC3\x89", true, 7, true, 7},
        {"@pple", false, 0, false, 0}, // '@' is no letter: not '`' nor 'a'
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.next ? ", next" : ", from the top"));
        CPanel panel(dir.path(), 1);
        for (unsigned int i = 0; i < c.before; ++i)
            panel.moveCursorDown(1);
        ASSERT_EQ(c.before, panel.getHighlightedIndex());
        EXPECT_EQ(c.found, panel.findByName(c.text, c.next));
        EXPECT_EQ(c.after, panel.getHighlightedIndex());
    }
}

TEST(CPanelFindTest, AMatchOutOfViewIsScrolledIntoIt)
{
    TempDir dir;
    for (int i = 0; i < 40; ++i)
        writeFile(dir / ("n" + std::to_string(100 + i)));
    CPanel panel(dir.path(), 1);
    ASSERT_TRUE(panel.findByName("N135", false));
    EXPECT_EQ("n135", panel.getHighlightedItem());
    EXPECT_EQ(13u, panel.getHighlightedIndexRelative());
    ASSERT_TRUE(panel.findByName("n10", false));
    EXPECT_EQ("n100", panel.getHighlightedItem());
    EXPECT_EQ(0u, panel.getHighlightedIndexRelative());
}

class CPanelOrderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // By name: "..", .cache, big, small, .a, b (2 bytes), c (3 bytes),
        // d (1 byte), then e10 to e29 (empty); by size, descending: "..",
        // .cache, big, small (equal sizes), c, b, d, .a, e10...
        makeDir(m_dir / "big");
        makeDir(m_dir / "small");
        makeDir(m_dir / ".cache");
        writeFile(m_dir / ".a");
        writeFile(m_dir / "b", "22");
        writeFile(m_dir / "c", "333");
        writeFile(m_dir / "d", "1");
        for (int i = 0; i < 20; ++i)
            writeFile(m_dir / ("e" + std::to_string(10 + i)));
    }

    TempDir m_dir;
};

TEST_F(CPanelOrderTest, TheCursorAndTheSelectionStayOnTheirEntries)
{
    CPanel panel(m_dir.path(), 1);
    highlight(panel, "d");
    ASSERT_TRUE(panel.addToSelectList(true));
    highlight(panel, "b");
    ASSERT_TRUE(panel.addToSelectList(false));
    highlight(panel, "big");
    ASSERT_TRUE(panel.addToSelectList(false));
    highlight(panel, "c");
    ASSERT_EQ(6u, panel.getHighlightedIndex());

    panel.setOrder(Order(CFileLister::T_SORT_SIZE, true, true));
    EXPECT_EQ("c", panel.getHighlightedItem());
    EXPECT_EQ(4u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<std::string>({"b", "big", "d"}), selectedNames(panel));
    EXPECT_EQ(std::set<unsigned int>({2, 5, 6}), panel.getSelectList());
    EXPECT_EQ(CFileLister::T_SORT_SIZE, panel.getOrder().sort);

    // Back to the defaults: the listing and the panel as before.
    panel.setOrder(Order());
    EXPECT_EQ(6u, panel.getHighlightedIndex());
    EXPECT_EQ(std::set<unsigned int>({2, 5, 7}), panel.getSelectList());
}

TEST_F(CPanelOrderTest, TheViewKeepsTheCursorsRowWhereTheListingAllowsIt)
{
    CPanel panel(m_dir.path(), 1);
    // The last entry, e29, on the last row; by name descending it is the
    // first file, index 4, which cannot be on row 13: the view starts at
    // the top.
    while (panel.moveCursorDown(13))
        ;
    ASSERT_EQ("e29", panel.getHighlightedItem());
    ASSERT_EQ(13u, panel.getHighlightedIndexRelative());
    panel.setOrder(Order(CFileLister::T_SORT_NAME, true, true));
    EXPECT_EQ("e29", panel.getHighlightedItem());
    EXPECT_EQ(4u, panel.getHighlightedIndex());
    EXPECT_EQ(4u, panel.getHighlightedIndexRelative());
    // e20, index 13 on row 13, goes back to index 18, still on row 13.
    highlight(panel, "e20");
    ASSERT_EQ(13u, panel.getHighlightedIndex());
    ASSERT_EQ(13u, panel.getHighlightedIndexRelative());
    panel.setOrder(Order());
    EXPECT_EQ("e20", panel.getHighlightedItem());
    EXPECT_EQ(18u, panel.getHighlightedIndex());
    EXPECT_EQ(13u, panel.getHighlightedIndexRelative());
}

TEST_F(CPanelOrderTest, AHiddenEntryUnderTheCursorGivesWayToTheNextOne)
{
    const struct
    {
        const char* on;
        const char* after;
    } cases[] = {
        {".cache", "big"}, // the next entry of the old listing still shown
        {".a", "b"},
        {"..", ".."},
        {"small", "small"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.on);
        CPanel panel(m_dir.path(), 1);
        highlight(panel, c.on);
        panel.selectAll();
        panel.setOrder(Order(CFileLister::T_SORT_NAME, false, false));
        EXPECT_EQ(c.after, panel.getHighlightedItem());
        // The hidden entries left the selection with the listing.
        EXPECT_EQ(25u, panel.getSelectList().size());
        EXPECT_EQ(0u, selectedNames(panel).count(".a"));
    }
    // With nothing after it, the one before it.
    TempDir dir;
    writeFile(dir / "a");
    writeFile(dir / ".z");
    makeDir(dir / "sub");
    CPanel panel(dir.path(), 1);
    // "..", sub, .z, a: by name descending, "..", sub, a, .z.
    panel.setOrder(Order(CFileLister::T_SORT_NAME, true, true));
    highlight(panel, ".z");
    panel.setOrder(Order(CFileLister::T_SORT_NAME, true, false));
    EXPECT_EQ("a", panel.getHighlightedItem());
}
} // namespace

namespace
{
TEST_F(CPanelOrderTest, APanelOnTheSameDirectoryLendsItsListing)
{
    CPanel left(m_dir.path(), 1);
    CPanel right(m_dir.path(), 162);
    highlight(right, "d");
    const Order bySize = Order(CFileLister::T_SORT_SIZE, true, true);
    left.setOrder(bySize);
    // Gone after the left panel read the directory: the right one shows
    // the left one's listing, not a listing of its own.
    ASSERT_EQ(0, unlink((m_dir / "c").c_str()));
    right.setOrder(bySize, &left);
    EXPECT_EQ("d", right.getHighlightedItem());
    EXPECT_EQ(6u, right.getHighlightedIndex());
    ASSERT_TRUE(right.findByName("c", false));
    // In another order, or on another directory, the panel reads its own.
    CPanel other(m_dir.path(), 1);
    const Order byDate = Order(CFileLister::T_SORT_DATE, false, true);
    other.setOrder(byDate, &left);
    EXPECT_FALSE(other.findByName("c", false));
}
} // namespace
