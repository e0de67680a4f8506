/*
 * Records a shutdown request from SIGTERM, SIGHUP, SIGINT or request() in one flag, which
 * requested() reads and clear() resets.
 */
#include "Shutdown_utils.h"

#include <csignal>
#include <cstddef>

namespace
{
volatile sig_atomic_t g_requested = 0;

void onSignal(int)
{
    g_requested = 1;
}
} // namespace

void Shutdown_utils::install()
{
    struct sigaction action;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by these signals are restarted, so the signal's
    // only effect is the flag.
    action.sa_flags = SA_RESTART;
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
    sigaction(SIGINT, &action, NULL);
}

bool Shutdown_utils::requested()
{
    return g_requested != 0;
}

void Shutdown_utils::request()
{
    g_requested = 1;
}

void Shutdown_utils::clear()
{
    g_requested = 0;
}
