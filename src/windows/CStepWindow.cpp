#include "CStepWindow.h"

#include "CResourceManager.h"
#include "Globals.h"
#include "ProgressBox_utils.h"

namespace
{
// Time given to the work in one frame of 33 ms.
const unsigned int kStepMs = 20;
// The box: a title band and two lines.
const int kNbRows = 3;
} // namespace

CStepWindow::CStepWindow()
    : CWindow(), m_pacing(SDL_GetTicks()), m_font(CResourceManager::instance()->getFont())
{
}

CStepWindow::~CStepWindow() {}

bool CStepWindow::isShown() const
{
    return m_pacing.isShown();
}

void CStepWindow::stopWork() {}

void CStepWindow::render(const bool focus) const
{
    static_cast<void>(focus);
    if (!m_pacing.isShown())
        return;
    ProgressBox_utils::drawBox(kNbRows);
    ProgressBox_utils::drawLine(m_font, kNbRows, 0, getTitle(), Globals::g_colorTextTitle);
    for (int line = 0; line < 2; ++line)
        ProgressBox_utils::drawLine(m_font, kNbRows, 1 + line, getLine(line),
                                    Globals::g_colorTextNormal);
}

bool CStepWindow::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    if (event.key.keysym.sym != SDLK_LALT || !m_pacing.isShown())
        return false;
    if (ProgressBox_utils::askStop())
    {
        stopWork();
        m_retVal = -1;
    }
    return true;
}

bool CStepWindow::update()
{
    // Windows above this one (the "Stop?" question) hold the work.
    if (Globals::g_windows.back() != this)
        return false;
    if (step(kStepMs))
    {
        m_retVal = 1;
        return false;
    }
    return m_pacing.due(SDL_GetTicks());
}
