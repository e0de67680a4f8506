// Lines fitted into the room of a box: shortened in the middle or broken
// into rows, on whole characters.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "Fit_utils.h"
#include "Globals.h"

namespace
{
// Every character (every UTF-8 lead byte) 6 pixels wide.
int monoWidth(const std::string& text)
{
    int width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            width += 6;
    return width;
}

Fit_utils::T_FITS within(const int room)
{
    return [room](const std::string& text) { return monoWidth(text) <= room; };
}

// Width as the dialogs draw the text.
int drawnWidth(const std::string& text)
{
    const CTextCache::T_IMAGE* image = CTextCache::instance()->get(
        CResourceManager::instance()->getFont(), text, Globals::g_colorTextNormal);
    return image != NULL ? image->w : 0;
}
} // namespace

TEST(Fit_utilsTest, ShortenMiddleKeepsTheStartAndTheEnd)
{
    struct Case
    {
        std::string text;
        int room;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // Fits: unchanged.
        {"short.zip", 60, "short.zip"},
        // 20 characters in a room of 14: 11 kept, the start takes the odd one.
        {"abcdefghijklmnopqrst", 84, "abcdef...pqrst"},
        // Room for the ellipsis and one character only.
        {"abcdefghij", 24, "a..."},
        {"abcdefghij", 12, "..."},
        // A letter keeps its marks: e and U+0301, Devanagari ka with nukta
        // and anusvara, never cut apart.
        {"e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81",
         60,
         "e\xCC\x81"
         "e\xCC\x81"
         "..."
         "e\xCC\x81"},
        {"\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA4\x82xxxxxxxxxx\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA4\x82", 60,
         "\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA4\x82x...\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA4\x82"},
        // A conjunct (na, virama, da) stays whole.
        {"\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6yyyyyyyyyy", 48,
         "\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6y...y"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.shown, Fit_utils::shortenMiddle(c.text, within(c.room)));
    }
}

// The name that made two ROMs look alike: the region, the extension and the
// question mark stay on the screen.
TEST(Fit_utilsTest, AQuestionAboutALongNameShowsItsEnd)
{
    const std::string europe =
        "Overwrite Super Adventure Island Deluxe Collection - The Complete Edition (Europe).zip?";
    const auto fits = [](const std::string& text) { return drawnWidth(text) <= 307; };
    ASSERT_FALSE(fits(europe));
    const std::string shown = Fit_utils::shortenMiddle(europe, fits);
    EXPECT_TRUE(fits(shown));
    EXPECT_EQ(0u, shown.find("Overwrite Super Adventure")) << shown;
    const std::string end = "(Europe).zip?";
    EXPECT_EQ(shown.size() - end.size(), shown.rfind(end)) << shown;
    EXPECT_NE(std::string::npos, shown.find("...")) << shown;
}

TEST(Fit_utilsTest, WrapBreaksAtBlanksThenSlashesThenCharacters)
{
    struct Case
    {
        std::string text;
        int room;
        std::size_t maxRows;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"fits", 60, 3, {"fits"}},
        {"one two three four", 60, 3, {"one two ", "three four"}},
        {"cp: '/boot/local/dst/game.bin': Permission denied",
         120,
         4,
         {"cp: ", "'/boot/local/dst/", "game.bin': ", "Permission denied"}},
        {"abcdefghijklmnop", 36, 3, {"abcdef", "ghijkl", "mnop"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> rows = Fit_utils::wrap(c.text, c.room, c.maxRows, monoWidth);
        EXPECT_EQ(c.rows, rows);
        for (const std::string& row : rows)
            EXPECT_LE(monoWidth(row), c.room) << row;
    }
}

// A line too long for its rows loses its middle; its end, the reason of the
// error, stays whole.
TEST(Fit_utilsTest, WrapKeepsTheEndOfALineTooLongForItsRows)
{
    const std::string reason = ": No such file or directory";
    const std::string line =
        "cp: cannot stat '/a/very/long/path/to/some/deeply/nested/folder/file.bin'" + reason;
    const std::vector<std::string> rows = Fit_utils::wrap(line, 120, 3, monoWidth);
    ASSERT_EQ(3u, rows.size());
    std::string joined;
    for (const std::string& row : rows)
    {
        EXPECT_LE(monoWidth(row), 120) << row;
        joined += row;
    }
    EXPECT_EQ(0u, joined.find("cp: cannot stat '")) << joined;
    EXPECT_NE(std::string::npos, joined.find("...")) << joined;
    EXPECT_EQ(joined.size() - reason.size(), joined.rfind(reason)) << joined;
}
