// Names that differ only by a dot or a mark look different on the screen,
// in the panels' rows and in the dialogs.
#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CPanel.h"
#include "Globals.h"
#include "Screen.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
struct Pair
{
    const char* what;
    std::string with;
    std::string without;
};

const std::vector<Pair>& pairs()
{
    static const std::vector<Pair> list = {
        // Jeem and hah, beh and noon, teh and theh, alone and joined.
        {"Arabic jeem, hah", "\xD8\xAC\xD8\xA8.txt", "\xD8\xAD\xD8\xA8.txt"},
        {"Arabic jeem, hah alone", "\xD8\xAC", "\xD8\xAD"},
        {"Arabic jeem, hah in the middle", "\xD8\xA8\xD8\xAC\xD8\xA8", "\xD8\xA8\xD8\xAD\xD8\xA8"},
        {"Arabic beh, noon", "\xD8\xA8\xD8\xA7\xD8\xA8", "\xD9\x86\xD8\xA7\xD9\x86"},
        {"Arabic beh, noon joined", "\xD8\xA8\xD8\xAD", "\xD9\x86\xD8\xAD"},
        {"Arabic teh, theh", "\xD8\xAA\xD8\xA7\xD8\xAA", "\xD8\xAB\xD8\xA7\xD8\xAB"},
        {"Arabic teh, theh joined", "\xD8\xAA\xD8\xAD", "\xD8\xAB\xD8\xAD"},
        // Devanagari ka with and without nukta, with and without anusvara.
        {"Devanagari nukta", "\xE0\xA4\x95\xE0\xA4\xBC.txt", "\xE0\xA4\x95.txt"},
        {"Devanagari anusvara", "\xE0\xA4\x95\xE0\xA4\x82.txt", "\xE0\xA4\x95.txt"},
        // Thai ko kai with mai ek and mai tho, over a vowel too.
        {"Thai tone marks", "\xE0\xB8\x81\xE0\xB9\x88.txt", "\xE0\xB8\x81\xE0\xB9\x89.txt"},
#ifdef COMMANDER_HARFBUZZ
        // Only HarfBuzz stacks a tone mark over a vowel above; without it the
        // two marks are drawn one over the other.
        {"Thai tone mark over a vowel", "\xE0\xB8\x81\xE0\xB8\xB5\xE0\xB9\x88.txt",
         "\xE0\xB8\x81\xE0\xB8\xB5.txt"},
#endif
        {"Latin acute", "\xC3\xA9t\xC3\xA9.txt", "ete.txt"},
        // Bet and tav with and without a dagesh.
        {"Hebrew dagesh", "\xD7\x91\xD6\xBC.txt", "\xD7\x91.txt"},
        {"Hebrew dagesh in tav", "\xD7\xAA\xD6\xBC.txt", "\xD7\xAA.txt"},
    };
    return list;
}

// The screen's pixels in a rectangle.
std::vector<Uint32> band(int x, int y, int w, int h)
{
    std::vector<Uint32> pixels;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            pixels.push_back(screenPixel(i, j));
    return pixels;
}

// The row of a panel whose folder holds only the named file.
std::vector<Uint32> panelRow(const std::string& name)
{
    TempDir dir;
    writeFile(dir / name);
    CPanel panel(dir.path(), Screen::kLeftPanelX);
    clearScreen(255, 255, 255);
    panel.render(false);
    // Row 0 is "..", row 1 the file.
    return band(Screen::kLeftPanelX, Screen::kFirstRowY + Screen::kRowHeight,
                Screen::kPanelBarWidth, Screen::kRowHeight);
}

// The rows of a question about the name, title and label.
std::vector<Uint32> dialogRows(const std::string& name)
{
    CDialog dialog(name, 0, 0);
    dialog.addLabel(name);
    dialog.addOption("OK");
    dialog.init();
    clearScreen(0, 0, 0);
    dialog.render(true);
    return band(dialog.getX(), dialog.getY(), dialog.getImage()->w, 2 + 2 * Screen::kRowHeight);
}
} // namespace

TEST(DotsAndMarksTest, NamesThatDifferByADotOrAMarkLookDifferent)
{
    for (const Pair& pair : pairs())
    {
        SCOPED_TRACE(pair.what);
        const std::vector<Uint32> with = panelRow(pair.with);
        const std::vector<Uint32> without = panelRow(pair.without);
        EXPECT_NE(
            0, countColor(Globals::g_screen, 0, 0, 320, 240, mapColor(Globals::g_colorTextNormal)));
        EXPECT_TRUE(with != without) << "in a panel";
        EXPECT_TRUE(dialogRows(pair.with) != dialogRows(pair.without)) << "in a dialog";
    }
}
