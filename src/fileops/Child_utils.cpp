/*
 * Polls waitid with WNOWAIT every millisecond until the child has exited or the deadline passes,
 * and leaves the child unreaped.
 */
#include "Child_utils.h"

#include <cstddef>
#include <poll.h>
#include <sys/wait.h>

#include "Clock_utils.h"

void Child_utils::awaitEnd(const pid_t pid, const int timeoutMs)
{
    const long long until = Clock_utils::nowMs() + timeoutMs;
    for (;;)
    {
        siginfo_t info;
        info.si_pid = 0;
        // WNOHANG returns at once, and si_pid stays 0 while the child still runs; an error such as
        // no such child also ends the wait, and a poll on no descriptors sleeps one millisecond
        // between looks.
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0 ||
            Clock_utils::nowMs() >= until)
            return;
        ::poll(NULL, 0, 1);
    }
}
