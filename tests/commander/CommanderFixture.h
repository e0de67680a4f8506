#ifndef COMMANDERFIXTURE_H
#define COMMANDERFIXTURE_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CCommander.h"
#include "Globals.h"
#include "TestSupport.h"

// Left edges of the two panels.
const int kLeft = 1;
const int kRight = 162;

// prefix followed by two digits: names that sort in number order.
std::string numbered(const std::string& prefix, int i);

// Top edge of a panel row: where the commander places its menus.
Sint16 rowY(int row);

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
                                     unsigned int highlighted = 0, T_PLACE* place = nullptr);

// The main screen on two temporary folders, checked through what it draws:
// the cursor bars, the names in the rows and the path titles.
class CommanderFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static bool press(CCommander& commander, SDLKey key);
    static void pressAll(CCommander& commander, const std::vector<SDLKey>& keys);

    // Row (0 to 13) of a panel's cursor bar in the last drawing, or -1;
    // focused tells which bar it is.
    static int cursorRow(int x, bool& focused);
    static int cursorRow(int x);
    // Cursor row of a panel, which must show the bar of the given focus.
    static int cursorRow(int x, bool expectFocus, const char* what);

    bool shows(int x, int row, const std::string& name,
               const SDL_Color& color = Globals::g_colorTextNormal) const;
    bool showsDir(int x, int row, const std::string& name) const;
    bool showsSelected(int x, int row, const std::string& name) const;
    // The path title of a panel: its right end when it is too wide.
    bool titleIs(int x, const std::string& path) const;

    TTF_Font* m_font = nullptr;
    int m_nameOffset = 0;
    TestSupport::TempDir m_left;
    TestSupport::TempDir m_right;
    // Where the settings file is kept during the test: each test starts
    // with none, the default order.
    TestSupport::TempDir m_settings;
    std::string m_settingsBefore;
};

#endif
