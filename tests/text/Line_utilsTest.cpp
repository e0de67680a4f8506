// Lines of a file in the form the viewer draws them.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Line_utils.h"

TEST(Line_utilsTest, TabsZeroBytesAndLineEndsAreShownAsAnEditorShowsThem)
{
    // One line's bytes without their line feed, whether a feed follows, how many bytes are looked
    // at, and both expected answers; where needed is false, shown is the looked-at bytes
    // unchanged.
    struct Case
    {
        const char* name;
        std::string line;
        bool beforeFeed;
        std::size_t maxBytes;
        bool needed;
        std::string shown;
    };
    // Tab stops fall every eight columns: after a at column 0 a tab fills seven, after b234567
    // ends at column 14 it fills one; ^@ takes two columns, so a^@b leaves four.
    const std::vector<Case> cases = {
        {"plain", "plain text", true, 100, false, "plain text"},
        {"tab at the start", "\tx", false, 100, true, "        x"},
        {"tabs after 1 and 7 columns", "a\tb234567\tc", false, 100, true, "a       b234567 c"},
        {"tab on a stop", "12345678\tx", false, 100, true, "12345678        x"},
        {"a character of three bytes is one column", "\xE2\x82\xAC\tx", false, 100, true,
         "\xE2\x82\xAC       x"},
        {"zero bytes take two columns", std::string("a\0b\tc", 5), false, 100, true, "a^@b    c"},
        {"CR before the line feed", "line\r", true, 100, true, "line"},
        {"CR at the end of the file", "line\r", false, 100, false, "line\r"},
        {"CR inside a line", "a\rb", true, 100, false, "a\rb"},
        {"only the bytes looked at", "ab\tc", false, 2, false, "ab"},
        {"CR before the feed of a long line", "abcdef\r", true, 3, true, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A final CR before a feed makes the form needed even when it lies past maxBytes.
        EXPECT_EQ(c.needed, Line_utils::needsDisplayForm(c.line.data(), c.line.size(), c.beforeFeed,
                                                         c.maxBytes));
        EXPECT_EQ(c.shown,
                  Line_utils::displayForm(c.line.data(), c.line.size(), c.beforeFeed, c.maxBytes));
    }
}
