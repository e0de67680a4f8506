#include "CCheckWindow.h"

#include "CResourceManager.h"
#include "Globals.h"
#include "ProgressBox_utils.h"

namespace
{
// Time given to the check in one frame of 33 ms.
const unsigned int kStepMs = 20;
// The box: a title band and two lines.
const int kNbRows = 3;
} // namespace

CCheckWindow::CCheckWindow(CTransferCheck& check)
    : CWindow(), m_check(check), m_pacing(SDL_GetTicks()),
      m_font(CResourceManager::instance()->getFont())
{
}

CCheckWindow::~CCheckWindow() {}

bool CCheckWindow::isShown() const
{
    return m_pacing.isShown();
}

void CCheckWindow::render(const bool focus) const
{
    static_cast<void>(focus);
    if (!m_pacing.isShown())
        return;
    ProgressBox_utils::drawBox(kNbRows);
    ProgressBox_utils::drawLine(m_font, kNbRows, 0, "Checking", Globals::g_colorTextTitle);
    ProgressBox_utils::drawLine(m_font, kNbRows, 1,
                                File_utils::grouped(m_check.getNbEntries()) + " entries",
                                Globals::g_colorTextNormal);
    ProgressBox_utils::drawLine(m_font, kNbRows, 2, m_check.getCurrentName(),
                                Globals::g_colorTextNormal);
}

bool CCheckWindow::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    if (event.key.keysym.sym != SDLK_LALT || !m_pacing.isShown())
        return false;
    // The check waits while the user decides.
    if (ProgressBox_utils::askStop())
        m_retVal = -1;
    return true;
}

bool CCheckWindow::update()
{
    // Windows above this one (the "Stop?" question) hold the check.
    if (Globals::g_windows.back() != this)
        return false;
    if (m_check.step(kStepMs))
    {
        m_retVal = 1;
        return false;
    }
    return m_pacing.due(SDL_GetTicks());
}
