// Whole screens drawn with the text cache against the same screens drawn with
// every text rendered anew: the cache must change no pixel, on the first
// frame that fills it and on the frames that reuse it.
#include <SDL.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CCommander.h"
#include "CDialog.h"
#include "CKeyboard.h"
#include "CTextCache.h"
#include "CViewer.h"
#include "CommanderFixture.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
std::string repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Names of every kind a card holds: short and long, plain and UTF-8, and
// names whose bytes end inside a UTF-8 sequence or are no UTF-8 at all.
const std::vector<std::string>& names()
{
    static const std::vector<std::string> list = {
        "a",
        "entry number 12.txt",
        repeat("long name ", 6) + "ends here",
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln.txt",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D",
        repeat("\xC3\xA9\xE2\x82\xAC", 40),
        "ends in a lead byte \xC3",
        "ends inside three bytes \xE2\x82",
        "ends inside four bytes \xF0\x9F\x98",
        "\xF0\x9F\x98\x80 four-byte character first",
        "lone continuation \x80\xBF bytes",
        "\xEF\xBB\xBF"
        "starts with a byte-order mark",
        "\xEF\xBF\xBE"
        "swapped mark" +
            repeat(" wide", 30),
        "Wide WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
        repeat("i", 120),
        "AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV kerned pairs",
        "tab\tand spaces   inside",
    };
    return list;
}

// Every pixel of the screen.
std::vector<Uint8> screenBytes()
{
    SDL_Surface* screen = Globals::g_screen;
    std::vector<Uint8> bytes;
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y)
    {
        const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        bytes.insert(bytes.end(), row, row + screen->w * screen->format->BytesPerPixel);
    }
    SDL_UnlockSurface(screen);
    return bytes;
}

// First differing pixel, for the failure message.
std::string firstDifference(const std::vector<Uint8>& a, const std::vector<Uint8>& b)
{
    const int bpp = Globals::g_screen->format->BytesPerPixel;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] != b[i])
        {
            const std::size_t pixel = i / bpp;
            return "first difference at x " + std::to_string(pixel % 320) + ", y " +
                   std::to_string(pixel / 320);
        }
    }
    return "sizes differ";
}

// Draws the scene without the cache, then twice with it (the first frame
// fills the cache, the second reuses it): all three screens must be equal.
void expectSameScreens(const std::function<void()>& draw, const std::string& what)
{
    CTextCache* cache = CTextCache::instance();
    clearScreen(0, 0, 0);
    cache->setEnabled(false);
    draw();
    const std::vector<Uint8> anew = screenBytes();
    cache->setEnabled(true);
    clearScreen(0, 0, 0);
    draw();
    const std::vector<Uint8> first = screenBytes();
    clearScreen(0, 0, 0);
    draw();
    const std::vector<Uint8> reused = screenBytes();
    EXPECT_TRUE(anew == first) << what << ", first frame: " << firstDifference(anew, first);
    EXPECT_TRUE(anew == reused) << what << ", reused: " << firstDifference(anew, reused);
}

class WholeScreenTest : public CommanderFixture
{
protected:
    void TearDown() override
    {
        CTextCache::instance()->setEnabled(true);
        CommanderFixture::TearDown();
    }

    // The names as files in the left folder, and as folders in the right.
    void makeEntries()
    {
        for (const std::string& name : names())
        {
            writeFile(m_left / name);
            makeDir(m_right / name);
        }
    }
};

TEST_F(WholeScreenTest, MainScreenIsTheSameWithAndWithoutTheCache)
{
    makeEntries();
    CCommander commander(m_left.path(), m_right.path());
    // Scrolled to every row, with marks in the selected colour, on both
    // panels and without the focus.
    const std::vector<SDLKey> steps = {SDLK_DOWN,      SDLK_ESCAPE, SDLK_ESCAPE,
                                       SDLK_BACKSPACE, SDLK_ESCAPE, SDLK_RIGHT,
                                       SDLK_BACKSPACE, SDLK_ESCAPE, SDLK_DOWN};
    expectSameScreens([] { SDL_utils::renderAll(); }, "start");
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        press(commander, steps[i]);
        expectSameScreens([] { SDL_utils::renderAll(); }, "after key " + std::to_string(i));
    }
    expectSameScreens([&commander] { commander.render(false); }, "without the focus");
}

TEST_F(WholeScreenTest, PathTitlesAreTheSameWithAndWithoutTheCache)
{
    // A path ending in each kind of name, and one too deep to fit.
    for (const std::string& name : names())
    {
        makeDir(m_left / name);
        CCommander commander(m_left / name, m_left / name);
        expectSameScreens([] { SDL_utils::renderAll(); }, "path ending in " + name);
    }
}

TEST_F(WholeScreenTest, DialogsAreTheSameWithAndWithoutTheCache)
{
    CCommander commander(m_left.path(), m_right.path());
    for (const std::string& name : names())
    {
        CDialog dialog(name, 0, 40);
        dialog.addLabel(name);
        dialog.addLabel("");
        dialog.addOption("Copy >");
        dialog.addOption(name + name);
        dialog.init();
        expectSameScreens([] { SDL_utils::renderAll(); }, "dialog of " + name);
    }
    // A dialog without a title and with short lines only.
    CDialog dialog("", 0, 0);
    dialog.addOption("Yes");
    dialog.addOption("No");
    dialog.init();
    expectSameScreens([] { SDL_utils::renderAll(); }, "short dialog");
}

TEST_F(WholeScreenTest, KeyboardIsTheSameWithAndWithoutTheCache)
{
    CCommander commander(m_left.path(), m_right.path());
    std::vector<std::string> inputs = names();
    inputs.push_back("");
    for (const std::string& input : inputs)
    {
        CKeyboard keyboard(input);
        expectSameScreens([] { SDL_utils::renderAll(); }, "keyboard with " + input);
        // The other key sets, and the cursor on the buttons.
        keyboard.keyPress(keyDownEvent(SDLK_BACKSPACE));
        keyboard.keyPress(keyDownEvent(SDLK_UP));
        expectSameScreens([] { SDL_utils::renderAll(); }, "second key set with " + input);
    }
}

TEST_F(WholeScreenTest, ViewerTitleIsTheSameWithAndWithoutTheCache)
{
    for (const std::string& name : names())
    {
        writeFile(m_left / name, "line\n");
        // The title is rendered when the viewer is built.
        expectSameScreens(
            [this, &name] {
                CViewer viewer(m_left / name);
                viewer.render(true);
            },
            "viewer of " + name);
    }
}

// A path that would render 16,384 pixels wide or more cannot be one
// surface: its front is cut off before rendering, so that its end shows.
TEST_F(WholeScreenTest, TitleTooWideForASurfaceShowsItsEnd)
{
    std::string deep = m_left.path();
    const std::string step = "/" + repeat("W", 200);
    while (textWidth(m_font, deep) < 20000)
    {
        deep += step;
        makeDir(deep);
    }
    deep += "/the end";
    makeDir(deep);
    CCommander commander(deep, m_right.path());
    expectSameScreens([] { SDL_utils::renderAll(); }, "deep path");
    SDL_utils::renderAll();
    EXPECT_TRUE(textDrawnAt(kLeft + 158 - textWidth(m_font, "W/the end"), 3, m_font, "W/the end",
                            Globals::g_colorTextTitle));
}
} // namespace
