#ifndef CHILD_UTILS_H
#define CHILD_UTILS_H

#include <sys/types.h>

// The end of a child process, seen without reaping it, so that whoever
// reaps it still gets its status.
namespace Child_utils
{
// Sleeps until the child has ended or timeoutMs milliseconds have passed,
// looking every millisecond. For the moment between a child closing its
// pipes and its end, which no descriptor announces.
void awaitEnd(const pid_t pid, const int timeoutMs);
} // namespace Child_utils

#endif
