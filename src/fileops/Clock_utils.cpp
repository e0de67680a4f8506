/*
 * Reads CLOCK_MONOTONIC and turns its seconds and nanoseconds into whole milliseconds.
 */
#include "Clock_utils.h"

#include <ctime>

long long Clock_utils::nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
