/*
 * Decides each frame whether a window is drawn: not before 300 ms, then each time 200 ms have
 * passed.
 */
#include "CShowPacing.h"

CShowPacing::CShowPacing(const Uint32 startTicks)
    : m_startTicks(startTicks), m_lastDraw(0), m_shown(false)
{
}

bool CShowPacing::due(const Uint32 now)
{
    if (!m_shown)
    {
        // Unsigned subtraction keeps this right across a tick wraparound.
        if (now - m_startTicks < kShowAfterMs)
            return false;
        m_shown = true;
        m_lastDraw = now;
        return true;
    }
    if (now - m_lastDraw < kRedrawEveryMs)
        return false;
    m_lastDraw = now;
    return true;
}

bool CShowPacing::isShown() const
{
    return m_shown;
}
