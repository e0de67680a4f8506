/*
 * Implements the fixture's helpers by reading pixels of the last drawing. Panel rows sit 15 pixels
 * apart from y = 17, and a cursor bar is recognised by its colour in the column just left of a
 * panel. Names and titles are matched with textDrawnAt. SetUp loads the font and the folder icon,
 * whose width plus 2 is a name's x offset from the panel edge, and points CSettings at an empty
 * temporary folder. TearDown restores that folder and checks that no window was left open.
 * dialogShown draws a reference dialog and compares its rectangle with a picture.
 */
#include "CommanderFixture.h"

#include <algorithm>

#include "CDialog.h"
#include "CResourceManager.h"
#include "CSettings.h"
#include "Globals.h"

using namespace TestSupport;

std::string numbered(const std::string& prefix, int i)
{
    // Two digits from i / 10 and i % 10, valid for 0 to 99: 7 gives prefix + "07", so "f07" sorts
    // before "f10".
    return prefix + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
}

Sint16 rowY(int row)
{
    // Row 0 starts at y = 17 and row 2 at 47; cursorRow samples the same y.
    return static_cast<Sint16>(15 * row + 17);
}

testing::AssertionResult dialogShown(SDL_Surface* picture, const std::string& title,
                                     const std::vector<std::string>& labels,
                                     const std::vector<std::string>& options, Sint16 x, Sint16 y,
                                     unsigned int highlighted, T_PLACE* place)
{
    if (picture == nullptr)
        return testing::AssertionFailure() << "no picture";
    // Same title and constructor position as the dialog expected in the picture. init runs after
    // all lines are added and before any key moves the highlight.
    CDialog dialog(title, x, y);
    for (const std::string& label : labels)
        dialog.addLabel(label);
    for (const std::string& option : options)
        dialog.addOption(option);
    dialog.init();
    // Each DOWN moves the highlight one option on, as a user would.
    for (unsigned int i = 0; i < highlighted; ++i)
        dialog.keyPress(keyDownEvent(SDLK_DOWN));
    // The screen is cleared to one colour first, so nothing drawn earlier shows through inside the
    // dialog's rectangle.
    clearScreen(0, 64, 0);
    dialog.render(true);
    // The dialog's own rectangle, reported to the caller through place when place is given.
    const T_PLACE at = {dialog.getX(), dialog.getY(), dialog.getImage()->w, dialog.getImage()->h};
    if (place != nullptr)
        *place = at;
    // Only the part of the rectangle inside the 320 by 240 screen is compared; a dialog at y = -5
    // is checked from row 0. The first differing pixel ends the check with a message.
    for (int j = std::max(at.y, 0); j < std::min(at.y + at.h, 240); ++j)
        for (int i = std::max(at.x, 0); i < std::min(at.x + at.w, 320); ++i)
            if (pixelAt(picture, i, j) != screenPixel(i, j))
                return testing::AssertionFailure()
                       << "\"" << title << "\" placed at " << at.x << "," << at.y << " size "
                       << at.w << "x" << at.h << " differs at " << i << "," << j;
    return testing::AssertionSuccess();
}

void CommanderFixture::SetUp()
{
    // A window left over from an earlier test would break this test's one-window checks.
    ASSERT_TRUE(Globals::g_windows.empty());
    m_font = CResourceManager::instance()->getFont();
    ASSERT_NE(nullptr, m_font);
    SDL_Surface* folder =
        CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_FOLDER);
    ASSERT_NE(nullptr, folder);
    // Names start after the folder icon plus a 2-pixel gap.
    m_nameOffset = folder->w + 2;
    m_settingsBefore = CSettings::getFolder();
    // The commander reads its settings from an empty temporary folder for the length of the test.
    CSettings::setFolder(m_settings.path());
}

void CommanderFixture::TearDown()
{
    CSettings::setFolder(m_settingsBefore);
    // Every commander must have removed its window by the time it is destroyed.
    EXPECT_TRUE(Globals::g_windows.empty());
}

bool CommanderFixture::press(CCommander& commander, SDLKey key)
{
    return commander.keyPress(keyDownEvent(key));
}

void CommanderFixture::pressAll(CCommander& commander, const std::vector<SDLKey>& keys)
{
    for (SDLKey key : keys)
        press(commander, key);
}

int CommanderFixture::cursorRow(int x, bool& focused)
{
    for (int row = 0; row < 14; ++row)
    {
        // Samples the column x - 1, just left of the panel, at the top of each row; for the left
        // panel, x = 1 gives column 0.
        const Uint32 pixel = screenPixel(x - 1, 17 + 15 * row);
        // The first colour is the focused bar and the second the unfocused one; the first row
        // showing either is the cursor's row.
        if (pixel == mapRGB(232, 152, 80) || pixel == mapRGB(232, 201, 173))
        {
            focused = pixel == mapRGB(232, 152, 80);
            return row;
        }
    }
    // No bar was found in any of the 14 rows.
    return -1;
}

int CommanderFixture::cursorRow(int x)
{
    bool focused = false;
    return cursorRow(x, focused);
}

int CommanderFixture::cursorRow(int x, bool expectFocus, const char* what)
{
    bool focused = false;
    const int row = cursorRow(x, focused);
    EXPECT_EQ(expectFocus, focused) << what;
    return row;
}

bool CommanderFixture::shows(int x, int row, const std::string& name, const SDL_Color& color) const
{
    // Names are drawn 2 pixels below the row top.
    return textDrawnAt(x + m_nameOffset, 19 + 15 * row, m_font, name, color);
}

bool CommanderFixture::showsDir(int x, int row, const std::string& name) const
{
    return shows(x, row, name, Globals::g_colorTextDir);
}

bool CommanderFixture::showsSelected(int x, int row, const std::string& name) const
{
    return shows(x, row, name, Globals::g_colorTextSelected);
}

bool CommanderFixture::titleIs(int x, const std::string& path) const
{
    const int w = textWidth(m_font, path);
    // A path wider than 158 pixels is checked only on its last 158, skipping w - 158 pixels from
    // its start. A narrower path is checked whole, at y = 3.
    return w > 158 ? textDrawnAt(x, 3, m_font, path, Globals::g_colorTextTitle, w - 158, 158)
                   : textDrawnAt(x, 3, m_font, path, Globals::g_colorTextTitle);
}
