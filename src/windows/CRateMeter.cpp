/*
 * Turns timed samples of an amount done into a smoothed rate in bytes per second and a text of the
 * time left; sample() keeps the period state, and the getters and formatters only read it.
 */
#include "CRateMeter.h"

#include <cmath>
#include <cstdio>

CRateMeter::CRateMeter()
    : m_started(false), m_periodStart(0), m_periodDone(0), m_known(false), m_rate(0),
      m_restart(false)
{
}

void CRateMeter::reset()
{
    m_started = false;
    m_known = false;
    m_rate = 0;
    m_restart = false;
}

void CRateMeter::restartPeriod()
{
    m_restart = true;
}

void CRateMeter::sample(const long long nowMs, const File_utils::T_SIZE done)
{
    // The first sample, or an amount that went down, only marks where a new period starts.
    if (!m_started || done < m_periodDone)
    {
        reset();
        m_started = true;
        m_periodStart = nowMs;
        m_periodDone = done;
        return;
    }
    // The first period begins when the first bytes move.
    if (m_restart || (!m_known && done == m_periodDone))
    {
        // After a hold, or while no byte has moved yet, the period start moves to now, so waiting
        // is not counted as slow work.
        m_restart = false;
        m_periodDone = done;
        m_periodStart = nowMs;
        return;
    }
    const long long elapsed = nowMs - m_periodStart;
    if (elapsed < kPeriodMs)
        return;
    const double measured = static_cast<double>(done - m_periodDone) * 1000.0 / elapsed;
    // With a one-second period the weight is 1000 / 3000: a rate of 3000 and a measured 6000 give
    // 3000 + 3000 / 3 = 4000.
    if (m_known)
        m_rate += (measured - m_rate) * elapsed / (elapsed + kSmoothMs);
    else
        m_rate = measured;
    m_known = true;
    m_periodStart = nowMs;
    m_periodDone = done;
}

bool CRateMeter::getRate(double& bytesPerSecond) const
{
    bytesPerSecond = m_rate;
    return m_known;
}

std::string CRateMeter::getText(const File_utils::T_SIZE done, const File_utils::T_SIZE total) const
{
    // Below a byte a second nothing can be told.
    if (!m_known || m_rate < 0.5)
        return std::string();
    const File_utils::T_SIZE left = done < total ? total - done : 0;
    // Rounded up: 1500 bytes left at 1000 B/s gives 2 seconds.
    const double seconds = std::ceil(static_cast<double>(left) / m_rate);
    return formatRate(m_rate) + ", " + formatDuration(static_cast<unsigned long long>(seconds)) +
           " left";
}

std::string CRateMeter::formatRate(const double bytesPerSecond)
{
    char text[64];
    const long long tenthsOfKilo = std::llround(bytesPerSecond / 100.0);
    // 999.6 B/s rounds to 1000, so it takes the kB branch as "1.0 kB/s"; 12,400,000 B/s gives 124
    // tenths of a mega, "12.4 MB/s".
    if (std::llround(bytesPerSecond) < 1000)
        snprintf(text, sizeof(text), "%lld B/s", std::llround(bytesPerSecond));
    else if (tenthsOfKilo < 10000)
        snprintf(text, sizeof(text), "%lld.%lld kB/s", tenthsOfKilo / 10, tenthsOfKilo % 10);
    else
    {
        const long long tenthsOfMega = std::llround(bytesPerSecond / 100000.0);
        snprintf(text, sizeof(text), "%lld.%lld MB/s", tenthsOfMega / 10, tenthsOfMega % 10);
    }
    return text;
}

std::string CRateMeter::formatDuration(const unsigned long long seconds)
{
    char text[64];
    const unsigned long long hours = seconds / 3600;
    // 3725 seconds give "1:02:05"; 95 seconds give "1:35".
    if (hours > 0)
        snprintf(text, sizeof(text), "%llu:%02llu:%02llu", hours, seconds / 60 % 60, seconds % 60);
    else
        snprintf(text, sizeof(text), "%llu:%02llu", seconds / 60, seconds % 60);
    return text;
}
