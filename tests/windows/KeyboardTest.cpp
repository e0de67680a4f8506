#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CKeyboard.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using TestSupport::barFocused;
using TestSupport::countColor;
using TestSupport::frameColor;
using TestSupport::mapColor;
using TestSupport::mapRGB;
using TestSupport::screenPixel;
using TestSupport::white;

namespace
{
const int kCancel = 39;
const int kOk = 40;

// The symbol set as the keyboard must type it, byte by byte.
const std::string kSymbols = "!#$%&'()[]{}+-;=@^_`"
                             "\xC2\xB4"
                             "~"
                             "\xC2\xA1\xC2\xBF\xC2\xA2\xC2\xA3\xC2\xA4\xC2\xA5\xC2\xA6\xC2\xA7"
                             "\xC2\xAB\xC2\xBB\xC2\xB1\xC3\x97\xC3\xB7\xC2\xA9\xC2\xAE\xC2\xB0"
                             " ";

bool press(CKeyboard& keyboard, SDLKey key)
{
    return keyboard.keyPress(TestSupport::keyDownEvent(key));
}

Uint32 cursorColor()
{
    return barFocused();
}

// Top-left pixel of the inside of a key or button: the cursor fills it, no
// label reaches it.
void insideCorner(int position, int& x, int& y)
{
    if (position == kCancel)
    {
        x = 32;
        y = 192;
    }
    else if (position == kOk)
    {
        x = 162;
        y = 192;
    }
    else
    {
        x = 32 + 20 * (position % 13);
        y = 132 + 20 * (position / 13);
    }
}

// The cursor position as drawn on the screen; -1 unless exactly one key or
// button shows the cursor colour.
int selectedOnScreen(const CKeyboard& keyboard)
{
    TestSupport::clearScreen(0, 0, 0);
    keyboard.render(true);
    int found = -1;
    for (int position = 0; position <= kOk; ++position)
    {
        int x = 0;
        int y = 0;
        insideCorner(position, x, y);
        if (screenPixel(x, y) == cursorColor())
        {
            if (found != -1)
                return -1;
            found = position;
        }
    }
    return found;
}

// Moves a fresh keyboard's cursor from key 0 to a position.
void goTo(CKeyboard& keyboard, int position)
{
    if (position == kOk)
    {
        for (int i = 0; i < 6; ++i)
            press(keyboard, SDLK_RIGHT);
        position = kCancel;
    }
    const int rows = position == kCancel ? 3 : position / 13;
    for (int i = 0; i < rows; ++i)
        press(keyboard, SDLK_DOWN);
    if (position != kCancel)
        for (int i = 0; i < position % 13; ++i)
            press(keyboard, SDLK_RIGHT);
}

// Checks that the screen shows the given columns of a solid text image at
// (x, y): text colour where the image has a glyph pixel, background
// elsewhere. Only the first rows are compared when the text is cut below.
void expectTextDrawn(SDL_Surface* image, int firstColumn, int width, int x, int y, Uint32 text,
                     Uint32 background, int rows = -1)
{
    int mismatches = 0;
    int glyphPixels = 0;
    for (int j = 0; j < (rows < 0 ? image->h : rows); ++j)
    {
        for (int i = 0; i < width; ++i)
        {
            const bool glyph = TestSupport::pixelAt(image, firstColumn + i, j) != 0;
            glyphPixels += glyph ? 1 : 0;
            if (screenPixel(x + i, y + j) != (glyph ? text : background))
                ++mismatches;
        }
    }
    EXPECT_GT(glyphPixels, 0);
    EXPECT_EQ(mismatches, 0);
}
} // namespace

struct MoveCase
{
    int from;
    SDLKey key;
    int toWithLoop;
    int toWithoutLoop;
};

// Every row of the move table, each direction. A press moves with loop; a
// repeat (key held past the first repeat delay) moves without it, so the
// wrapping moves do nothing.
TEST(KeyboardTest, CursorMovesFollowTheMoveTable)
{
    const MoveCase cases[] = {
        // Row 0, columns 0-5.
        {0, SDLK_UP, kCancel, 0},
        {5, SDLK_UP, kCancel, 5},
        {3, SDLK_DOWN, 16, 16},
        {0, SDLK_LEFT, 12, 0},
        {4, SDLK_LEFT, 3, 3},
        {5, SDLK_RIGHT, 6, 6},
        // Row 0, columns 6-12.
        {6, SDLK_UP, kOk, 6},
        {12, SDLK_UP, kOk, 12},
        {12, SDLK_DOWN, 25, 25},
        {12, SDLK_RIGHT, 0, 12},
        // Row 1.
        {13, SDLK_UP, 0, 0},
        {20, SDLK_DOWN, 33, 33},
        {13, SDLK_LEFT, 25, 13},
        {25, SDLK_RIGHT, 13, 25},
        {14, SDLK_RIGHT, 15, 15},
        // Row 2, columns 0-5.
        {26, SDLK_UP, 13, 13},
        {26, SDLK_DOWN, kCancel, kCancel},
        {31, SDLK_DOWN, kCancel, kCancel},
        {26, SDLK_LEFT, 38, 26},
        // Row 2, columns 6-12.
        {32, SDLK_DOWN, kOk, kOk},
        {38, SDLK_DOWN, kOk, kOk},
        {38, SDLK_UP, 25, 25},
        {38, SDLK_RIGHT, 26, 38},
        // "Cancel".
        {kCancel, SDLK_UP, 29, 29},
        {kCancel, SDLK_DOWN, 3, kCancel},
        {kCancel, SDLK_LEFT, kOk, kCancel},
        {kCancel, SDLK_RIGHT, kOk, kOk},
        // "OK".
        {kOk, SDLK_UP, 35, 35},
        {kOk, SDLK_DOWN, 9, kOk},
        {kOk, SDLK_LEFT, kCancel, kCancel},
        {kOk, SDLK_RIGHT, kCancel, kOk},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
        {
            SCOPED_TRACE("press");
            CKeyboard keyboard("");
            goTo(keyboard, c.from);
            ASSERT_EQ(selectedOnScreen(keyboard), c.from);
            EXPECT_TRUE(press(keyboard, c.key));
            EXPECT_EQ(selectedOnScreen(keyboard), c.toWithLoop);
        }
        {
            SCOPED_TRACE("repeat");
            TestSupport::resetKeys();
            CKeyboard keyboard("");
            goTo(keyboard, c.from);
            ASSERT_EQ(selectedOnScreen(keyboard), c.from);
            // Record the key as the last one pressed without acting on it,
            // then hold it: the 7th frame brings the first repeat.
            keyboard.CWindow::keyPress(TestSupport::keyDownEvent(c.key));
            TestSupport::setKeyHeld(c.key, true);
            bool redraw = false;
            for (int frame = 0; frame < 7; ++frame)
                redraw = keyboard.keyHold() || redraw;
            EXPECT_EQ(redraw, c.toWithoutLoop != c.from);
            EXPECT_EQ(selectedOnScreen(keyboard), c.toWithoutLoop);
        }
    }
}

// Held keys repeat 6 frames after the key-down frame, then every 2 frames;
// held arrows stop at the edge of the grid.
TEST(KeyboardTest, HeldKeysRepeat)
{
    {
        SCOPED_TRACE("down from row 0 stops on the button below");
        CKeyboard keyboard("");
        press(keyboard, SDLK_RIGHT);
        press(keyboard, SDLK_RIGHT);
        ASSERT_TRUE(press(keyboard, SDLK_DOWN));
        TestSupport::setKeyHeld(SDLK_DOWN, true);
        for (int frame = 0; frame < 30; ++frame)
            keyboard.keyHold();
        EXPECT_EQ(selectedOnScreen(keyboard), kCancel);
    }
    {
        SCOPED_TRACE("up from row 2 stops on row 0");
        TestSupport::resetKeys();
        CKeyboard keyboard("");
        goTo(keyboard, 36);
        ASSERT_TRUE(press(keyboard, SDLK_UP));
        TestSupport::setKeyHeld(SDLK_UP, true);
        for (int frame = 0; frame < 30; ++frame)
            keyboard.keyHold();
        EXPECT_EQ(selectedOnScreen(keyboard), 10);
    }
    const struct
    {
        const char* name;
        SDLKey key;
        const char* initial;
        const char* expected;
    } cases[] = {
        // Press plus repeats at frames 7, 9 and 11.
        {"A types the key under the cursor", SDLK_LCTRL, "x", "xaaaa"},
        {"X types spaces", SDLK_SPACE, "x", "x    "},
        {"Y deletes", SDLK_LSHIFT, "abcdef", "ab"},
        {"Y stops on an empty text", SDLK_LSHIFT, "abc", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::resetKeys();
        CKeyboard keyboard(c.initial);
        press(keyboard, c.key);
        TestSupport::setKeyHeld(c.key, true);
        for (int frame = 0; frame < 12; ++frame)
            keyboard.keyHold();
        EXPECT_EQ(keyboard.getInputText(), c.expected);
    }
    {
        SCOPED_TRACE("released key does not repeat");
        TestSupport::resetKeys();
        CKeyboard keyboard("");
        press(keyboard, SDLK_LCTRL);
        for (int frame = 0; frame < 12; ++frame)
            EXPECT_FALSE(keyboard.keyHold());
        EXPECT_EQ(keyboard.getInputText(), "a");
    }
    {
        SCOPED_TRACE("set changes do not repeat");
        TestSupport::resetKeys();
        CKeyboard keyboard("");
        press(keyboard, SDLK_BACKSPACE);
        TestSupport::setKeyHeld(SDLK_BACKSPACE, true);
        for (int frame = 0; frame < 12; ++frame)
            EXPECT_FALSE(keyboard.keyHold());
        press(keyboard, SDLK_LCTRL);
        EXPECT_EQ(keyboard.getInputText(), "A");
    }
}

struct SetCase
{
    const char* name;
    std::vector<SDLKey> setKeys;
    std::string expected;
};

// Typing every key of a set, row by row, gives the set itself: this checks
// the sets, the character walk over two-byte characters, and the set keys.
TEST(KeyboardTest, EveryKeyTypesItsCharacterInEachSet)
{
    ASSERT_EQ(kSymbols.size(), 56u);
    const std::string lower = "abcdefghijklmnopqrstuvwxyz0123456789., ";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789., ";
    const SetCase cases[] = {
        {"set 0 at start", {}, lower},
        {"backspace: next set", {SDLK_BACKSPACE}, upper},
        {"tab from set 0: set 2", {SDLK_TAB}, kSymbols},
        {"backspace from set 2: set 0", {SDLK_TAB, SDLK_BACKSPACE}, lower},
        {"two backspaces: set 2", {SDLK_BACKSPACE, SDLK_BACKSPACE}, kSymbols},
        {"two tabs: set 1", {SDLK_TAB, SDLK_TAB}, upper},
    };
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKeyboard keyboard("");
        for (SDLKey key : c.setKeys)
            EXPECT_TRUE(press(keyboard, key));
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 13; ++column)
            {
                EXPECT_TRUE(press(keyboard, SDLK_LCTRL));
                press(keyboard, SDLK_RIGHT);
            }
            press(keyboard, SDLK_DOWN);
        }
        EXPECT_EQ(keyboard.getInputText(), c.expected);
    }
}

TEST(KeyboardTest, TimesSignIsTwoBytesAndOneBackspaceRemovesIt)
{
    CKeyboard keyboard("ab");
    press(keyboard, SDLK_TAB);
    goTo(keyboard, 33);
    press(keyboard, SDLK_LCTRL);
    EXPECT_EQ(keyboard.getInputText(), "ab\xC3\x97");
    EXPECT_TRUE(press(keyboard, SDLK_LSHIFT));
    EXPECT_EQ(keyboard.getInputText(), "ab");
}

struct BackspaceCase
{
    const char* name;
    std::string initial;
    bool redraw;
    std::string expected;
};

// Backspace removes one whole UTF-8 character, whatever its length, so a
// name never ends in a partial character; bytes that are not part of a
// well-formed character go one at a time.
TEST(KeyboardTest, BackspaceRemovesOneWholeCharacter)
{
    const BackspaceCase cases[] = {
        {"empty text", "", false, ""},
        {"one byte", "a", true, ""},
        {"ASCII", "abc", true, "ab"},
        {"two-byte key character", "a\xC2\xB0", true, "a"},
        {"lone two-byte character", "\xC3\xA9", true, ""},
        {"Greek, lead byte 0xCE", "a\xCE\xB1", true, "a"},
        {"three bytes", "a\xE2\x82\xAC", true, "a"},
        {"four bytes", "a\xF0\x9F\x98\x80", true, "a"},
        {"stray continuation byte", "a\x80", true, "a"},
        {"continuation after a full character", "\xE2\x82\xAC\x80", true, "\xE2\x82\xAC"},
        {"only continuation bytes", "\x82\xAC", true, "\x82"},
        {"lead byte without its continuation", "a\xC3", true, "a"},
        {"ASCII after a broken lead byte", "\xC3z", true, "\xC3"},
        {"invalid byte", "a\xFF", true, "a"},
        {"overlong lead byte", "a\xC0\x80", true, "a\xC0"},
    };
    for (const BackspaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKeyboard keyboard(c.initial);
        EXPECT_EQ(press(keyboard, SDLK_LSHIFT), c.redraw);
        EXPECT_EQ(keyboard.getInputText(), c.expected);
    }
}

struct KeyboardExecuteCase
{
    const char* name;
    std::string initial;
    std::vector<SDLKey> keys;
    int result;
    std::string text;
};

// The real modal loop, fed by queued key-down events.
TEST(KeyboardTest, ExecuteAcceptsOrCancels)
{
    const KeyboardExecuteCase cases[] = {
        {"start accepts", "name", {SDLK_RETURN}, 1, "name"},
        {"B cancels, text kept", "name", {SDLK_LCTRL, SDLK_LALT}, -1, "namea"},
        {"A on Cancel", "name", {SDLK_UP, SDLK_LCTRL}, -1, "name"},
        {"A on OK accepts an empty text", "", {SDLK_UP, SDLK_RIGHT, SDLK_LCTRL}, 1, ""},
        {"typing then start",
         "",
         {SDLK_RIGHT, SDLK_LCTRL, SDLK_SPACE, SDLK_BACKSPACE, SDLK_LCTRL, SDLK_LSHIFT, SDLK_LCTRL,
          SDLK_RETURN},
         1,
         "b B"},
    };
    for (const KeyboardExecuteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::resetKeys();
        const std::size_t stackSize = Globals::g_windows.size();
        {
            CKeyboard keyboard(c.initial);
            EXPECT_EQ(Globals::g_windows.back(), &keyboard);
            for (SDLKey key : c.keys)
                TestSupport::pushKeyDown(key);
            EXPECT_EQ(keyboard.execute(), c.result);
            EXPECT_EQ(keyboard.getInputText(), c.text);
        }
        EXPECT_EQ(Globals::g_windows.size(), stackSize);
    }
}

TEST(KeyboardTest, UnboundKeysChangeNothing)
{
    CKeyboard keyboard("abc");
    for (SDLKey key : {SDLK_ESCAPE, SDLK_a, SDLK_RSHIFT, SDLK_RCTRL})
        EXPECT_FALSE(press(keyboard, key));
    EXPECT_EQ(keyboard.getInputText(), "abc");
    EXPECT_EQ(selectedOnScreen(keyboard), 0);
}

// The frames, the cursor over a key and over the buttons, the labels and the
// help bar, read back from the screen.
TEST(KeyboardTest, RendersFieldGridCursorAndHelpBar)
{
    CKeyboard keyboard("");
    goTo(keyboard, 14);
    TestSupport::clearScreen(0, 0, 0);
    keyboard.render(true);
    const Uint32 black = mapRGB(0, 0, 0);

    // Input field: frame, white inside, nothing around it.
    EXPECT_EQ(screenPixel(28, 98), frameColor());
    EXPECT_EQ(screenPixel(292, 116), frameColor());
    EXPECT_EQ(countColor(Globals::g_screen, 30, 100, 261, 15, white()), 261 * 15);
    EXPECT_EQ(screenPixel(27, 98), black);
    EXPECT_EQ(countColor(Globals::g_screen, 0, 117, 320, 11, black), 320 * 11);

    // Grid: frame, background between the keys, key frames.
    EXPECT_EQ(screenPixel(28, 128), frameColor());
    EXPECT_EQ(screenPixel(30, 130), mapRGB(232, 228, 224));
    EXPECT_EQ(screenPixel(50, 140), mapRGB(232, 228, 224));
    EXPECT_EQ(screenPixel(51, 151), frameColor());

    // The cursor fills the inside of key 14 (row 1, column 1) and no other.
    EXPECT_EQ(screenPixel(52, 152), cursorColor());
    EXPECT_EQ(screenPixel(68, 167), cursorColor());
    EXPECT_EQ(screenPixel(51, 152), frameColor());
    EXPECT_EQ(screenPixel(69, 167), frameColor());
    EXPECT_EQ(countColor(Globals::g_screen, 0, 0, 320, 240, cursorColor()),
              countColor(Globals::g_screen, 52, 152, 17, 16, cursorColor()));
    EXPECT_GT(countColor(Globals::g_screen, 52, 152, 17, 16, cursorColor()), 17 * 16 / 2);

    // Help bar: 13 rows from y 227, the text centred in the title colour.
    EXPECT_EQ(countColor(Globals::g_screen, 0, 212, 320, 15, black), 320 * 15);
    EXPECT_EQ(screenPixel(0, 227), frameColor());
    EXPECT_EQ(screenPixel(319, 239), frameColor());
    SDL_Surface* help = SDL_utils::renderText(
        CResourceManager::instance()->getFont(),
        "A-input B-cancel start-ok L/R-change Y-backspace X-space", Globals::g_colorTextTitle);
    ASSERT_NE(help, nullptr);
    ASSERT_LE(help->w, 320);
    // The bar's last row cuts what the text has below y 239.
    expectTextDrawn(help, 0, help->w, 160 - help->w / 2, 228, mapColor(Globals::g_colorTextTitle),
                    frameColor(), std::min(help->h, 12));
    SDL_FreeSurface(help);

    // The buttons: cursor on each in turn, the caption drawn over it.
    const struct
    {
        int position;
        int x;
        int otherX;
        const char* caption;
        int captionX;
    } buttons[] = {{kCancel, 32, 162, "Cancel", 95}, {kOk, 162, 32, "OK", 225}};
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.caption);
        CKeyboard onButton("");
        goTo(onButton, b.position);
        TestSupport::clearScreen(0, 0, 0);
        onButton.render(false);
        EXPECT_EQ(screenPixel(b.x, 192), cursorColor());
        EXPECT_EQ(screenPixel(b.x + 126, 207), cursorColor());
        EXPECT_EQ(screenPixel(b.x - 1, 192), frameColor());
        EXPECT_EQ(screenPixel(b.x + 127, 207), frameColor());
        EXPECT_EQ(screenPixel(b.otherX, 192), white());
        SDL_Surface* caption = SDL_utils::renderText(CResourceManager::instance()->getFont(),
                                                     b.caption, Globals::g_colorTextNormal);
        ASSERT_NE(caption, nullptr);
        ASSERT_LE(caption->h, 13);
        expectTextDrawn(caption, 0, caption->w, b.captionX - caption->w / 2, 195,
                        mapColor(Globals::g_colorTextNormal), cursorColor());
        SDL_FreeSurface(caption);
    }
}

// Each key shows its own character of the current set, centred on the key:
// two-byte characters are drawn whole, and the last key is a space.
TEST(KeyboardTest, KeyLabelsShowTheCharactersOfTheSet)
{
    CKeyboard keyboard("");
    press(keyboard, SDLK_TAB);
    goTo(keyboard, kOk);
    TestSupport::clearScreen(0, 0, 0);
    keyboard.render(true);
    TTF_Font* font = CResourceManager::instance()->getFont();
    std::size_t pos = 0;
    for (int key = 0; key < 39; ++key)
    {
        const unsigned char lead = static_cast<unsigned char>(kSymbols[pos]);
        const std::size_t length = lead >= 0xC2 ? 2 : 1;
        const std::string character = kSymbols.substr(pos, length);
        pos += length;
        SCOPED_TRACE("key " + std::to_string(key) + " '" + character + "'");
        const int column = key % 13;
        const int row = key / 13;
        if (key == 38)
        {
            EXPECT_EQ(countColor(Globals::g_screen, 32 + 20 * column, 132 + 20 * row, 17, 16,
                                 mapColor(Globals::g_colorTextNormal)),
                      0);
            continue;
        }
        SDL_Surface* label = SDL_utils::renderText(font, character, Globals::g_colorTextNormal);
        ASSERT_NE(label, nullptr);
        ASSERT_LE(label->w, 17);
        ASSERT_LE(label->h, 13);
        expectTextDrawn(label, 0, label->w, 41 + 20 * column - label->w / 2, 135 + 20 * row,
                        mapColor(Globals::g_colorTextNormal), white());
        SDL_FreeSurface(label);
    }
}

// The input text starts at (33, 102); a text 259 pixels wide or more shows
// only its last 258 pixels, so the end where typing happens stays visible.
TEST(KeyboardTest, InputFieldShowsTheEndOfALongText)
{
    TTF_Font* font = CResourceManager::instance()->getFont();
    const struct
    {
        const char* name;
        std::string text;
        bool wide;
    } cases[] = {
        {"short text", "Holidays 2024", false},
        {"long text", std::string(20, 'a') + std::string(40, 'W') + "end", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKeyboard keyboard(c.text);
        TestSupport::clearScreen(0, 0, 0);
        keyboard.render(true);
        SDL_Surface* image = SDL_utils::renderText(font, c.text, Globals::g_colorTextNormal);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->w >= 259, c.wide);
        ASSERT_LE(image->h, 15);
        const int shown = c.wide ? 258 : image->w;
        expectTextDrawn(image, image->w - shown, shown, 33, 102,
                        mapColor(Globals::g_colorTextNormal), white());
        // Nothing spills past the field's white inside.
        EXPECT_EQ(countColor(Globals::g_screen, 291, 98, 2, 19, frameColor()), 2 * 19);
        EXPECT_EQ(countColor(Globals::g_screen, 30, 100, 3, 15, white()), 3 * 15);
        SDL_FreeSurface(image);
    }
}
