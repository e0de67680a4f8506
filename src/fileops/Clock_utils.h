#ifndef CLOCK_UTILS_H
#define CLOCK_UTILS_H

// The one clock of the program: milliseconds of the monotonic clock, which
// never jumps when the system time is set. Used for the frame budgets of the
// walks, the grace times of the commands and the pacing of the windows.
namespace Clock_utils
{
long long nowMs();
} // namespace Clock_utils

#endif
