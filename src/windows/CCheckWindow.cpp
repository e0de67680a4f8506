/*
 * Adapts a CTransferCheck to the stepped window: each frame advances the check, and the lines show
 * the entry count and the current name.
 */
#include "CCheckWindow.h"

#include "File_utils.h"

CCheckWindow::CCheckWindow(CTransferCheck& check) : CStepWindow(), m_check(check) {}

bool CCheckWindow::step(const unsigned int ms)
{
    return m_check.step(ms);
}

std::string CCheckWindow::getTitle() const
{
    return "Checking";
}

std::string CCheckWindow::getLine(const int line) const
{
    if (line == 0)
        return File_utils::grouped(m_check.getNbEntries()) + " entries";
    return m_check.getCurrentName();
}
