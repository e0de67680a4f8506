#include "CCommander.h"

#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
// Cursor steps of the page keys.
const unsigned char kPageStep = 13;
} // namespace

CCommander::CCommander(const std::string& pathLeft, const std::string& pathRight)
    : CWindow(), m_panelLeft(pathLeft, 1), m_panelRight(pathRight, 162),
      m_panelSource(&m_panelLeft), m_panelTarget(&m_panelRight),
      m_background(CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_BACKGROUND))
{
}

CCommander::~CCommander() {}

void CCommander::render(const bool focus) const
{
    SDL_utils::applySurface(0, 0, m_background, Globals::g_screen);
    m_panelLeft.render(focus && m_panelSource == &m_panelLeft);
    m_panelRight.render(focus && m_panelSource == &m_panelRight);
}

bool CCommander::isFullScreen() const
{
    return true;
}

bool CCommander::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    switch (event.key.keysym.sym)
    {
    case SDLK_UP:
        return m_panelSource->moveCursorUp(1);
    case SDLK_DOWN:
        return m_panelSource->moveCursorDown(1);
    case SDLK_TAB:
        return m_panelSource->moveCursorUp(kPageStep);
    case SDLK_BACKSPACE:
        return m_panelSource->moveCursorDown(kPageStep);
    case SDLK_LEFT:
        if (m_panelSource == &m_panelLeft)
            return false;
        m_panelSource = &m_panelLeft;
        m_panelTarget = &m_panelRight;
        return true;
    case SDLK_RIGHT:
        if (m_panelSource == &m_panelRight)
            return false;
        m_panelSource = &m_panelRight;
        m_panelTarget = &m_panelLeft;
        return true;
    case SDLK_ESCAPE:
        return m_panelSource->addToSelectList(true);
    case SDLK_RETURN:
        // A directory is shown in the other panel; for a file or "..",
        // the other panel shows this panel's directory.
        if (m_panelSource->isDirectoryHighlighted() && m_panelSource->getHighlightedItem() != "..")
            return m_panelTarget->open(m_panelSource->getHighlightedItemFull());
        return m_panelTarget->open(m_panelSource->getCurrentPath());
    case SDLK_LCTRL:
        if (m_panelSource->isDirectoryHighlighted())
            return m_panelSource->open();
        openFileMenu();
        return true;
    case SDLK_LALT:
        return m_panelSource->goToParentDir();
    case SDLK_LSHIFT:
        if (openSystemMenu())
            m_panelSource->refresh();
        return true;
    case SDLK_SPACE:
        return operationOnSelection();
    default:
        return false;
    }
}

bool CCommander::keyHold()
{
    const Uint8* keys = SDL_GetKeyState(NULL);
    switch (m_lastPressed)
    {
    case SDLK_UP:
        return tick(keys[SDLK_UP]) && m_panelSource->moveCursorUp(1);
    case SDLK_DOWN:
        return tick(keys[SDLK_DOWN]) && m_panelSource->moveCursorDown(1);
    case SDLK_TAB:
        return tick(keys[SDLK_TAB]) && m_panelSource->moveCursorUp(kPageStep);
    case SDLK_BACKSPACE:
        return tick(keys[SDLK_BACKSPACE]) && m_panelSource->moveCursorDown(kPageStep);
    case SDLK_ESCAPE:
        return tick(keys[SDLK_ESCAPE]) && m_panelSource->addToSelectList(true);
    default:
        return false;
    }
}

bool CCommander::operationOnSelection()
{
    // With nothing selected, the highlighted entry is selected for the menu.
    if (m_panelSource->getSelectList().empty() && m_panelSource->getHighlightedItem() != "..")
        m_panelSource->addToSelectList(false);
    if (m_panelSource->getSelectList().empty())
        return false;
    if (openOperationMenu())
    {
        m_panelSource->refresh();
        m_panelTarget->refresh();
    }
    else if (m_panelSource->getSelectList().size() == 1 &&
             *m_panelSource->getSelectList().begin() == m_panelSource->getHighlightedIndex())
    {
        // Nothing was done: undo the selection made for the menu.
        m_panelSource->selectNone();
    }
    return true;
}

Sint16 CCommander::menuY() const
{
    return static_cast<Sint16>(15 * m_panelSource->getHighlightedIndexRelative() + 17);
}

std::string CCommander::joinToSource(const std::string& name) const
{
    const std::string& path = m_panelSource->getCurrentPath();
    return (path == "/" ? path : path + "/") + name;
}

bool CCommander::openOperationMenu()
{
    return false;
}

bool CCommander::openSystemMenu()
{
    return false;
}

void CCommander::openFileMenu() {}
