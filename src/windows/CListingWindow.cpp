/*
 * Adapts an archive listing to the step window: each frame advances the listing, a stop stops it.
 */
#include "CListingWindow.h"

#include "File_utils.h"

CListingWindow::CListingWindow(CArchiveListing& listing) : CStepWindow(), m_listing(listing) {}

bool CListingWindow::step(const unsigned int ms)
{
    return m_listing.step(ms);
}

std::string CListingWindow::getTitle() const
{
    return "Reading";
}

std::string CListingWindow::getLine(const int line) const
{
    if (line == 0)
        return File_utils::baseName(m_listing.getArchive());
    return File_utils::grouped(m_listing.getNbLines()) + " lines";
}

void CListingWindow::stopWork()
{
    m_listing.stop();
}
