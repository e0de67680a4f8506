#ifndef CRATEMETER_H
#define CRATEMETER_H

#include <string>

#include "File_utils.h"

// The rate of long work measured in bytes and the time it has left, as the
// progress box of a copy or a move shows them: "12.4 MB/s, 0:37 left".
//
// It is fed the amount done at times of a monotonic clock (milliseconds),
// so that the times may come from anywhere. The rate is measured over
// periods of at least a second, counted from when the first bytes move;
// the first period gives it, each later one moves it a third of the way to
// what that period measured (for one-second periods), so that it does not
// jump. Until a whole period has passed, or while no byte has moved, it
// tells nothing.
//
// Rates are in bytes per second, in steps of 1000: "512 B/s", then "kB/s"
// and "MB/s" with one decimal ("1.0 kB/s" to "999.9 kB/s", "1.0 MB/s" and
// up). The time left is the amount left at that rate, rounded up to whole
// seconds: "m:ss", or "h:mm:ss" from an hour on.
class CRateMeter
{
public:
    // Shortest period measured, and how much the periods after the first
    // are smoothed.
    static const long long kPeriodMs = 1000;
    static const long long kSmoothMs = 2000;

    CRateMeter();

    // The amount done at a time. An amount smaller than the last one (the
    // work measured anew) starts the measuring over.
    void sample(const long long nowMs, const File_utils::T_SIZE done);
    // Forgets everything measured.
    void reset();
    // The work was held (a question waited for its answer): the rate is
    // kept, and the next sample begins a new period, so that the time held
    // is not taken for slow work.
    void restartPeriod();

    // The smoothed rate in bytes per second; false while it cannot tell.
    bool getRate(double& bytesPerSecond) const;
    // "<rate>, <time> left" for the work with this amount done of this
    // total; empty while the rate is not known or is nought.
    std::string getText(const File_utils::T_SIZE done, const File_utils::T_SIZE total) const;

    static std::string formatRate(const double bytesPerSecond);
    static std::string formatDuration(const unsigned long long seconds);

private:
    bool m_started;
    // Where the period being measured began.
    long long m_periodStart;
    File_utils::T_SIZE m_periodDone;
    bool m_known;
    double m_rate;
    bool m_restart;
};

#endif
