#include "CListingWindow.h"

#include "CResourceManager.h"
#include "File_utils.h"
#include "Globals.h"
#include "ProgressBox_utils.h"

namespace
{
// Time given to the tool in one frame of 33 ms.
const unsigned int kStepMs = 20;
// The box: a title band and two lines.
const int kNbRows = 3;
} // namespace

CListingWindow::CListingWindow(CArchiveListing& listing)
    : CWindow(), m_listing(listing), m_pacing(SDL_GetTicks()),
      m_font(CResourceManager::instance()->getFont())
{
}

CListingWindow::~CListingWindow() {}

bool CListingWindow::isShown() const
{
    return m_pacing.isShown();
}

void CListingWindow::render(const bool focus) const
{
    static_cast<void>(focus);
    if (!m_pacing.isShown())
        return;
    ProgressBox_utils::drawBox(kNbRows);
    ProgressBox_utils::drawLine(m_font, kNbRows, 0, "Reading", Globals::g_colorTextTitle);
    ProgressBox_utils::drawLine(m_font, kNbRows, 1, File_utils::baseName(m_listing.getArchive()),
                                Globals::g_colorTextNormal);
    ProgressBox_utils::drawLine(m_font, kNbRows, 2,
                                File_utils::grouped(m_listing.getNbLines()) + " lines",
                                Globals::g_colorTextNormal);
}

bool CListingWindow::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    if (event.key.keysym.sym != SDLK_LALT || !m_pacing.isShown())
        return false;
    // The tool goes on while the user decides.
    if (ProgressBox_utils::askStop())
    {
        m_listing.stop();
        m_retVal = -1;
    }
    return true;
}

bool CListingWindow::update()
{
    // Windows above this one (the "Stop?" question) come first.
    if (Globals::g_windows.back() != this)
        return false;
    if (m_listing.step(kStepMs))
    {
        m_retVal = 1;
        return false;
    }
    return m_pacing.due(SDL_GetTicks());
}
