#include "CommanderFixture.h"

#include "CResourceManager.h"
#include "CSettings.h"
#include "Globals.h"

using namespace TestSupport;

std::string numbered(const std::string& prefix, int i)
{
    return prefix + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
}

void CommanderFixture::SetUp()
{
    ASSERT_TRUE(Globals::g_windows.empty());
    m_font = CResourceManager::instance()->getFont();
    ASSERT_NE(nullptr, m_font);
    SDL_Surface* folder =
        CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_FOLDER);
    ASSERT_NE(nullptr, folder);
    m_nameOffset = folder->w + 2;
    m_settingsBefore = CSettings::getFolder();
    CSettings::setFolder(m_settings.path());
}

void CommanderFixture::TearDown()
{
    CSettings::setFolder(m_settingsBefore);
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
        const Uint32 pixel = screenPixel(x - 1, 17 + 15 * row);
        if (pixel == mapRGB(232, 152, 80) || pixel == mapRGB(232, 201, 173))
        {
            focused = pixel == mapRGB(232, 152, 80);
            return row;
        }
    }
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
    return w > 158 ? textDrawnAt(x, 3, m_font, path, Globals::g_colorTextTitle, w - 158, 158)
                   : textDrawnAt(x, 3, m_font, path, Globals::g_colorTextTitle);
}
