/*
 * Reads the clock only on every `every`-th call (the 64th, 128th...); once over, spent stays true.
 */
#include "CFrameBudget.h"

#include "Clock_utils.h"

CFrameBudget::CFrameBudget(const unsigned int budgetMs, const unsigned int every)
    : m_end(Clock_utils::nowMs() + budgetMs), m_mask(every - 1), m_count(0), m_spent(false)
{
}

bool CFrameBudget::spent()
{
    if (!m_spent && (++m_count & m_mask) == 0)
        m_spent = Clock_utils::nowMs() >= m_end;
    return m_spent;
}
