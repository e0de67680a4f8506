#ifndef SHUTDOWN_UTILS_H
#define SHUTDOWN_UTILS_H

// The program's way out when the system asks it to end (SIGTERM at a
// shut-down, SIGHUP when its terminal goes, SIGINT from Ctrl+C): the signal
// only leaves a request, which the window loops read at their next frame
// (CWindow::shutDown). A running operation is then stopped as "Stop?" "Yes"
// stops it, every window closes as if cancelled, and the main screen ends
// as "Quit" ends it.
namespace Shutdown_utils
{
// Installs the handlers of the three signals. Blocking calls in progress go
// on when a signal comes (SA_RESTART).
void install();

// True once one of the signals came (or request() was called).
bool requested();

// Leaves the request as a signal does; clear() takes it back (tests).
void request();
void clear();
} // namespace Shutdown_utils

#endif
