#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using TestSupport::barFocused;
using TestSupport::barUnfocused;
using TestSupport::countColor;
using TestSupport::frameColor;
using TestSupport::mapColor;
using TestSupport::mapRGB;
using TestSupport::screenPixel;
using TestSupport::white;

namespace
{
// First row of the rectangle holding the colour, or -1.
int firstRowWith(int x, int y, int w, int h, Uint32 pixel)
{
    for (int row = y; row < y + h; ++row)
        if (countColor(Globals::g_screen, x, row, w, 1, pixel) > 0)
            return row;
    return -1;
}

int textWidth(const std::string& text)
{
    int w = 0;
    int h = 0;
    SDL_utils::textSize(CResourceManager::instance()->getFont(), text, w, h);
    return w;
}

Uint32 textNormal()
{
    return mapColor(Globals::g_colorTextNormal);
}
Uint32 textTitle()
{
    return mapColor(Globals::g_colorTextTitle);
}

void addOptions(CDialog& dialog, int count)
{
    for (int i = 0; i < count; ++i)
        dialog.addOption("Option " + std::to_string(i + 1));
}
} // namespace

struct PlacementCase
{
    const char* name;
    const char* title;
    int nbLabels;
    int nbOptions;
    Sint16 x;
    Sint16 y;
    int height;
    int expectedY;
};

// Vertical placement: centred when y is 0, otherwise centred on the row it
// faces, kept at or below row 17 and ending above 230, the lower rule last.
TEST(DialogTest, PlacementFollowsTheFacedRowWithinTheScreenBounds)
{
    const PlacementCase cases[] = {
        {"message box centred", "Error:", 1, 1, 0, 0, 49, (240 - 49) / 2},
        {"facing the first panel row, raised to 17", "3 selected:", 0, 5, 40, 17, 94, 17},
        {"facing a row near the bottom, lowered", "Menu", 0, 3, 40, 212, 64, 165},
        {"facing a middle row, centred on it", "", 0, 2, 40, 100, 34, 100 + 7 - 17},
        {"taller than 212, ends above row 17", "Many", 0, 14, 40, 100, 229, 0},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDialog dialog(c.title, c.x, c.y);
        for (int i = 0; i < c.nbLabels; ++i)
            dialog.addLabel("A label");
        addOptions(dialog, c.nbOptions);
        dialog.init();
        ASSERT_NE(dialog.getImage(), nullptr);
        EXPECT_EQ(dialog.getImage()->h, c.height);
        EXPECT_EQ(dialog.getY(), c.expectedY);
        if (c.x == 0)
            EXPECT_EQ(dialog.getX(), (320 - dialog.getImage()->w) / 2);
        else
            EXPECT_EQ(dialog.getX(), c.x);
    }
}

TEST(DialogTest, MessageBoxIsCentredAndSizedByItsWidestLine)
{
    const std::string label = "Something went quite wrong";
    CDialog dialog("Error:", 0, 0);
    dialog.addLabel(label);
    dialog.addOption("OK");
    dialog.init();
    const int w = textWidth(label) + 20;
    ASSERT_GT(textWidth(label), textWidth("Error:"));
    EXPECT_EQ(dialog.getImage()->w, w);
    EXPECT_EQ(dialog.getX(), (320 - w) / 2);
    EXPECT_EQ(dialog.getY(), 95);

    TestSupport::clearScreen(0, 0, 0);
    dialog.render(true);
    const int x = dialog.getX();
    const int y = dialog.getY();
    // The whole box and nothing else is painted.
    EXPECT_EQ(countColor(Globals::g_screen, x, y, w, 49, mapRGB(0, 0, 0)), 0);
    EXPECT_EQ(screenPixel(x - 1, y), mapRGB(0, 0, 0));
    EXPECT_EQ(screenPixel(x + w, y + 48), mapRGB(0, 0, 0));
    EXPECT_EQ(screenPixel(x, y + 49), mapRGB(0, 0, 0));
    // 2-pixel frame on every side.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(screenPixel(x + i, y + 30), frameColor());
        EXPECT_EQ(screenPixel(x + w - 1 - i, y + 30), frameColor());
        EXPECT_EQ(screenPixel(x + w - 4, y + 48 - i), frameColor());
    }
    // The "OK" row (third line) holds the bar, from x + 2 for w - 4 pixels.
    const int barTop = y + 2 + 30;
    EXPECT_EQ(screenPixel(x + 2, barTop), barFocused());
    EXPECT_EQ(screenPixel(x + w - 3, barTop + 14), barFocused());
    EXPECT_EQ(screenPixel(x + 2, barTop - 1), white());
    // Title in the title colour on its band, the label in the normal colour.
    EXPECT_GT(countColor(Globals::g_screen, x + 10, y + 2, w - 20, 15, textTitle()), 0);
    EXPECT_GT(countColor(Globals::g_screen, x + 10, y + 17, w - 20, 15, textNormal()), 0);
}

// With a title the top 17 rows are one dark band; without one the white
// body starts 2 pixels below the top and the first line is the first row.
// The title's text sits one pixel higher in its row than other lines.
TEST(DialogTest, TitleBandOnlyWithATitle)
{
    int titleTextTop = -1;
    {
        CDialog dialog("Title", 50, 0);
        dialog.addOption("One");
        dialog.addOption("Two");
        dialog.init();
        TestSupport::clearScreen(0, 0, 0);
        dialog.render(true);
        // A column right of the text but left of the frame.
        const int col = dialog.getX() + dialog.getImage()->w - 3;
        const int y = dialog.getY();
        EXPECT_EQ(countColor(Globals::g_screen, col, y, 1, 17, frameColor()), 17);
        EXPECT_EQ(screenPixel(col, y + 17), barFocused());
        EXPECT_EQ(screenPixel(col, y + 32), white());
        titleTextTop = firstRowWith(dialog.getX(), y, col - dialog.getX(), 17, textTitle()) - y;
    }
    {
        CDialog dialog("", 50, 0);
        dialog.addLabel("Title");
        dialog.addOption("One");
        dialog.init();
        EXPECT_EQ(dialog.getImage()->h, 34);
        TestSupport::clearScreen(0, 0, 0);
        dialog.render(true);
        const int col = dialog.getX() + dialog.getImage()->w - 3;
        const int y = dialog.getY();
        EXPECT_EQ(countColor(Globals::g_screen, col, y, 1, 2, frameColor()), 2);
        EXPECT_EQ(countColor(Globals::g_screen, col, y + 2, 1, 15, white()), 15);
        EXPECT_EQ(screenPixel(col, y + 17), barFocused());
        // The label is the first row, in the normal colour; nothing in the
        // title colour anywhere.
        const int labelTextTop =
            firstRowWith(dialog.getX(), y, col - dialog.getX(), 17, textNormal());
        ASSERT_NE(labelTextTop, -1);
        EXPECT_EQ(titleTextTop, labelTextTop - y - 1);
        EXPECT_EQ(
            countColor(Globals::g_screen, dialog.getX(), y, dialog.getImage()->w, 34, textTitle()),
            0);
    }
}

// The bar follows the highlighted option and takes the unfocused colour
// when another window is above the dialog.
TEST(DialogTest, BarColourAndRowFollowFocusAndHighlight)
{
    CDialog dialog("Menu", 30, 0);
    addOptions(dialog, 3);
    dialog.init();
    const SDL_Event down = TestSupport::keyDownEvent(SDLK_DOWN);
    ASSERT_TRUE(dialog.keyPress(down));
    ASSERT_EQ(dialog.getHighlightedIndex(), 1u);

    const int col = dialog.getX() + dialog.getImage()->w - 3;
    const int rowTop[3] = {dialog.getY() + 17, dialog.getY() + 32, dialog.getY() + 47};
    const struct
    {
        bool focus;
        Uint32 bar;
    } cases[] = {{true, barFocused()}, {false, barUnfocused()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.focus ? "focused" : "unfocused");
        TestSupport::clearScreen(0, 0, 0);
        dialog.render(c.focus);
        EXPECT_EQ(countColor(Globals::g_screen, col, rowTop[1], 1, 15, c.bar), 15);
        EXPECT_EQ(screenPixel(col, rowTop[0]), white());
        EXPECT_EQ(screenPixel(col, rowTop[2]), white());
        EXPECT_EQ(countColor(Globals::g_screen, col, rowTop[0], 1, 45,
                             c.focus ? barUnfocused() : barFocused()),
                  0);
    }
}

// A line wider than 300 pixels makes the dialog as wide as the screen and
// every line is cut 307 pixels after its start (x + 10).
TEST(DialogTest, OverlongLineIsCutAndDialogSpansTheScreen)
{
    const std::string longLine(80, 'W');
    ASSERT_GT(textWidth(longLine), 307);
    CDialog dialog("", 0, 0);
    dialog.addLabel(longLine);
    dialog.addOption("OK");
    dialog.init();
    EXPECT_EQ(dialog.getImage()->w, 320);
    EXPECT_EQ(dialog.getX(), 0);

    TestSupport::clearScreen(0, 0, 0);
    dialog.render(true);
    const int y = dialog.getY();
    // Text reaches up to the cut, and the last body column stays white.
    EXPECT_GT(countColor(Globals::g_screen, 300, y + 2, 17, 15, textNormal()), 0);
    EXPECT_EQ(countColor(Globals::g_screen, 317, y + 2, 1, 15, white()), 15);
    EXPECT_EQ(countColor(Globals::g_screen, 318, y, 2, 34, frameColor()), 68);
    // The bar is 316 wide: from x 2 to 317.
    EXPECT_EQ(countColor(Globals::g_screen, 2, y + 17, 316, 1, barFocused()), 316);
}

struct KeyCase
{
    const char* name;
    int nbOptions;
    int downsFirst;
    SDLKey key;
    bool redraw;
    Uint32 expected;
};

TEST(DialogTest, KeyPressMovesWrapsAndJumps)
{
    const KeyCase cases[] = {
        {"single option: up", 1, 0, SDLK_UP, false, 0},
        {"single option: down", 1, 0, SDLK_DOWN, false, 0},
        {"single option: tab", 1, 0, SDLK_TAB, false, 0},
        {"single option: backspace", 1, 0, SDLK_BACKSPACE, false, 0},
        {"up from first wraps to last", 3, 0, SDLK_UP, true, 2},
        {"down from last wraps to first", 3, 2, SDLK_DOWN, true, 0},
        {"down", 3, 0, SDLK_DOWN, true, 1},
        {"up", 3, 2, SDLK_UP, true, 1},
        {"tab jumps to first", 3, 2, SDLK_TAB, true, 0},
        {"tab on first", 3, 0, SDLK_TAB, false, 0},
        {"backspace jumps to last", 3, 0, SDLK_BACKSPACE, true, 2},
        {"backspace on last", 3, 2, SDLK_BACKSPACE, false, 2},
        {"unbound key", 3, 1, SDLK_RETURN, false, 1},
        {"left is unbound", 3, 1, SDLK_LEFT, false, 1},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDialog dialog("", 0, 0);
        addOptions(dialog, c.nbOptions);
        dialog.init();
        for (int i = 0; i < c.downsFirst; ++i)
            dialog.keyPress(TestSupport::keyDownEvent(SDLK_DOWN));
        EXPECT_EQ(dialog.keyPress(TestSupport::keyDownEvent(c.key)), c.redraw);
        EXPECT_EQ(dialog.getHighlightedIndex(), c.expected);
    }
}

// Holding an arrow repeats 6 frames after the key-down frame, then every 2
// frames, and stops at the end of the list instead of wrapping.
TEST(DialogTest, HeldArrowRepeatsAndStopsAtTheEnds)
{
    CDialog dialog("", 0, 0);
    addOptions(dialog, 4);
    dialog.init();

    ASSERT_TRUE(dialog.keyPress(TestSupport::keyDownEvent(SDLK_DOWN)));
    TestSupport::setKeyHeld(SDLK_DOWN, true);
    // One keyHold call per frame, the first in the key-down frame.
    std::vector<Uint32> indexes;
    std::vector<bool> redraws;
    for (int frame = 0; frame < 14; ++frame)
    {
        redraws.push_back(dialog.keyHold());
        indexes.push_back(dialog.getHighlightedIndex());
    }
    const std::vector<Uint32> expectedIndexes = {1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3};
    const std::vector<bool> expectedRedraws = {false, false, false, false, false, false, true,
                                               false, true,  false, false, false, false, false};
    EXPECT_EQ(indexes, expectedIndexes);
    EXPECT_EQ(redraws, expectedRedraws);

    // Up held from the last option climbs to the first and stays there.
    TestSupport::setKeyHeld(SDLK_DOWN, false);
    ASSERT_TRUE(dialog.keyPress(TestSupport::keyDownEvent(SDLK_UP)));
    ASSERT_EQ(dialog.getHighlightedIndex(), 2u);
    TestSupport::setKeyHeld(SDLK_UP, true);
    for (int frame = 0; frame < 30; ++frame)
        dialog.keyHold();
    EXPECT_EQ(dialog.getHighlightedIndex(), 0u);

    // A released key disarms the repeat at once.
    TestSupport::setKeyHeld(SDLK_UP, false);
    ASSERT_TRUE(dialog.keyPress(TestSupport::keyDownEvent(SDLK_DOWN)));
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_FALSE(dialog.keyHold());
    EXPECT_EQ(dialog.getHighlightedIndex(), 1u);
}

TEST(DialogTest, OnlyArrowsRepeat)
{
    CDialog dialog("", 0, 0);
    addOptions(dialog, 4);
    dialog.init();
    ASSERT_TRUE(dialog.keyPress(TestSupport::keyDownEvent(SDLK_BACKSPACE)));
    ASSERT_TRUE(dialog.keyPress(TestSupport::keyDownEvent(SDLK_TAB)));
    TestSupport::setKeyHeld(SDLK_TAB, true);
    TestSupport::setKeyHeld(SDLK_BACKSPACE, true);
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_FALSE(dialog.keyHold());
    EXPECT_EQ(dialog.getHighlightedIndex(), 0u);
}

struct DialogExecuteCase
{
    const char* name;
    std::vector<SDLKey> keys;
    int expected;
};

// The real modal loop, fed by queued key-down events.
TEST(DialogTest, ExecuteReturnsTheChosenOptionOrCancel)
{
    const DialogExecuteCase cases[] = {
        {"first option", {SDLK_LCTRL}, 1},
        {"third option", {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}, 3},
        {"wrapped to the last", {SDLK_UP, SDLK_LCTRL}, 4},
        {"cancel", {SDLK_DOWN, SDLK_LALT}, -1},
        {"cancel after choosing in the same frame", {SDLK_LCTRL, SDLK_LALT}, -1},
    };
    for (const DialogExecuteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::resetKeys();
        const std::size_t stackSize = Globals::g_windows.size();
        {
            CDialog dialog("Menu", 0, 0);
            addOptions(dialog, 4);
            dialog.init();
            EXPECT_EQ(Globals::g_windows.back(), &dialog);
            for (SDLKey key : c.keys)
                TestSupport::pushKeyDown(key);
            EXPECT_EQ(dialog.execute(), c.expected);
        }
        EXPECT_EQ(Globals::g_windows.size(), stackSize);
    }
}

// A dialog run again (as after a declined confirmation) keeps its highlight.
TEST(DialogTest, ExecuteAgainKeepsTheHighlight)
{
    CDialog dialog("Menu", 0, 0);
    addOptions(dialog, 4);
    dialog.init();
    TestSupport::pushKeyDown(SDLK_DOWN);
    TestSupport::pushKeyDown(SDLK_DOWN);
    TestSupport::pushKeyDown(SDLK_LCTRL);
    ASSERT_EQ(dialog.execute(), 3);
    TestSupport::pushKeyDown(SDLK_LCTRL);
    EXPECT_EQ(dialog.execute(), 3);
    EXPECT_EQ(dialog.getHighlightedIndex(), 2u);
}

// --- Lines too wide for the box ---------------------------------------------

namespace
{
// The dialog's rows drawn on a black screen: each shown line must lie at its
// row, whole, within the room of a box as wide as the screen.
void expectRowsDrawn(const CDialog& dialog)
{
    TestSupport::clearScreen(0, 0, 0);
    dialog.render(true);
    const std::vector<std::string>& lines = dialog.getLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i]);
        const bool title = i == 0;
        EXPECT_LE(TestSupport::textWidth(CResourceManager::instance()->getFont(), lines[i]), 307);
        EXPECT_TRUE(TestSupport::textDrawnAt(
            dialog.getX() + 10, dialog.getY() + (title ? 3 : 4) + 15 * static_cast<int>(i),
            CResourceManager::instance()->getFont(), lines[i],
            title ? Globals::g_colorTextTitle : Globals::g_colorTextNormal));
    }
}
} // namespace

// A question about a long name keeps its start and its end, so that two
// names that differ only near their end look different; so does a title.
TEST(DialogTest, LongNamesInQuestionsAndTitlesKeepTheirEnd)
{
    const std::string name = "Super Adventure Island Deluxe Collection - The Complete Edition";
    std::vector<std::string> shown;
    for (const char* region : {"(Europe)", "(USA)"})
    {
        const std::string file = name + " " + region + ".zip";
        CDialog dialog("Copying " + file, 0, 0);
        dialog.addLabel("Overwrite " + file + "?");
        addOptions(dialog, 2);
        dialog.init();
        const std::vector<std::string>& lines = dialog.getLines();
        ASSERT_EQ(4u, lines.size());
        const std::string end = std::string(region) + ".zip?";
        EXPECT_EQ(0u, lines[1].find("Overwrite Super Adventure")) << lines[1];
        EXPECT_EQ(lines[1].size() - end.size(), lines[1].rfind(end)) << lines[1];
        EXPECT_NE(std::string::npos, lines[1].find("...")) << lines[1];
        EXPECT_EQ(0u, lines[0].find("Copying Super")) << lines[0];
        EXPECT_EQ(lines[0].size() - end.size() + 1, lines[0].rfind(end.substr(0, end.size() - 1)))
            << lines[0];
        EXPECT_EQ(dialog.getImage()->w, 320);
        expectRowsDrawn(dialog);
        shown.push_back(lines[1]);
    }
    EXPECT_NE(shown[0], shown[1]);
}

// A message too wide for the box is broken into rows, so that the reason of
// an error at its end is on the screen whole; lines that fit stay as they
// are, and the option follows the last row.
TEST(DialogTest, LongMessagesWrapAndKeepTheirReason)
{
    const std::string error = "cp: cannot create regular file "
                              "'/boot/local/dst/Super Adventure Island Deluxe Collection/"
                              "game.bin': Permission denied";
    const std::string readOnly = "mv: cannot remove '/boot/local/a rather long folder name/"
                                 "and a file inside it.txt': Read-only file system";
    CDialog dialog("Error:", 0, 0);
    dialog.addLabel("1 of 2 items failed", CDialog::T_FIT_WRAP);
    dialog.addLabel(error, CDialog::T_FIT_WRAP);
    dialog.addLabel(readOnly, CDialog::T_FIT_WRAP);
    dialog.addOption("OK");
    dialog.init();
    const std::vector<std::string>& lines = dialog.getLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ("Error:", lines[0]);
    EXPECT_EQ("1 of 2 items failed", lines[1]);
    EXPECT_EQ("OK", lines.back());
    std::string joined;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i)
        joined += lines[i];
    EXPECT_EQ(error + readOnly, joined);
    EXPECT_EQ(static_cast<int>(lines.size()) * 15 + 4, dialog.getImage()->h);
    expectRowsDrawn(dialog);
    // The option's bar is on the row after the last label.
    EXPECT_EQ(countColor(Globals::g_screen, dialog.getX() + 2,
                         dialog.getY() + 2 + 15 * static_cast<int>(lines.size() - 1), 316, 1,
                         barFocused()),
              316);
}

// A message too long even for three rows loses its middle, not its end.
TEST(DialogTest, MessagesTooLongForThreeRowsKeepTheirEnd)
{
    std::string path = "/boot/local";
    while (path.size() < 600)
        path += "/a folder with a long name";
    const std::string error = "cp: cannot stat '" + path + "/game.bin': No such file or directory";
    CDialog dialog("Error:", 0, 0);
    dialog.addLabel(error, CDialog::T_FIT_WRAP);
    dialog.addOption("OK");
    dialog.init();
    const std::vector<std::string>& lines = dialog.getLines();
    ASSERT_EQ(2u + CDialog::kMaxRowsPerLine, lines.size());
    const std::string end = "game.bin': No such file or directory";
    const std::string& last = lines[lines.size() - 2];
    EXPECT_EQ(last.size() - end.size(), last.rfind(end)) << last;
    EXPECT_EQ(0u, lines[1].find("cp: cannot stat '/boot/local/")) << lines[1];
    expectRowsDrawn(dialog);
}
