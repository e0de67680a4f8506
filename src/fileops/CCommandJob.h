#ifndef CCOMMANDJOB_H
#define CCOMMANDJOB_H

#include <string>
#include <sys/types.h>

// One shell command line run in a child process while the caller goes on.
//
// The child is "/bin/sh -c <line>" in a process group of its own, with its
// standard input from /dev/null and its standard error (and, when asked, its
// standard output) read through pipes that never block the reader. The owner
// calls poll() once per frame; poll() reads what the child wrote, reaps it
// when it has ended and drives a stop. Nothing here blocks except wait(),
// which is meant for callers without a window loop (tests, benchmarks).
//
// Everything read from the child's standard error is also written to the
// program's own standard error stream as it arrives.
class CCommandJob
{
public:
    CCommandJob();
    // A command still running is ended (its whole group killed) and reaped.
    ~CCommandJob();

    // Starts the line. captureOutput keeps the standard output in
    // getOutput(); otherwise it goes where the program's own goes. False, with
    // a line on the standard error stream, when no child could be made (the
    // job is then ended and failed). A job that has ended may be started again.
    bool start(const std::string& line, const bool captureOutput = false);

    // Never blocks. True once the command has ended and no process of its
    // group is left.
    bool poll();

    // Blocks until the command has ended (poll() in a loop that sleeps on the
    // pipes). For callers without a window loop.
    void wait();

    // Sleeps until the command writes something or ends, for at most
    // timeoutMs milliseconds; false when there is nothing to wait on (no
    // command, or only its process group after the shell ended) and it
    // returned at once.
    bool waitForActivity(const int timeoutMs);

    // Asks the command to end: SIGTERM to its process group now, SIGKILL to
    // the group when it is still there after a short grace (driven by poll()).
    // Nothing happens when no command runs.
    void stop();

    // True between a successful start() and the end.
    bool isRunning() const;
    // After the end: true when the command exited with status 0.
    bool succeeded() const;
    // After the end: true when stop() was called while it ran.
    bool wasStopped() const;
    // After the end: the exit status (0 to 255), or -1 when a signal ended it.
    int getExitStatus() const;
    // After the end: the signal that ended it, or 0.
    int getSignal() const;

    // What the command wrote on its standard error and (when captured) its
    // standard output so far.
    const std::string& getErrorText() const;
    const std::string& getOutput() const;

    // The child's process id (also its process group id), or -1.
    pid_t getPid() const;

private:
    CCommandJob(const CCommandJob&);
    CCommandJob& operator=(const CCommandJob&);

    // Reads what is available on one pipe; closes it at its end.
    void drain(int& fd, std::string& text, const bool echo);
    void closePipes();

    pid_t m_pid;
    int m_errFd;
    int m_outFd;
    bool m_running;
    bool m_reaped;
    bool m_stopped;
    int m_status;
    // SDL-free clock (milliseconds) of the stop request and of the SIGKILL.
    long long m_stopAt;
    bool m_killed;
    std::string m_errorText;
    std::string m_output;
};

#endif
