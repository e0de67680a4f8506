#include "CCommandJob.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Child_utils.h"
#include "Clock_utils.h"
#include "Pipe_utils.h"

namespace
{
// Time the command's group has to end after SIGTERM before it gets SIGKILL.
const long long kGraceMs = 500;

using Clock_utils::nowMs;

// The wait status of a shell that could not run its command (exit code 127),
// as the kernel encodes an exit code.
const int kCannotRun = 127 << 8;
} // namespace

CCommandJob::CCommandJob()
    : m_pid(-1), m_errFd(-1), m_outFd(-1), m_running(false), m_reaped(true), m_stopped(false),
      m_status(0), m_stopAt(0), m_killed(false)
{
}

CCommandJob::~CCommandJob()
{
    if (m_running)
    {
        stop();
        if (m_pid > 0)
            kill(-m_pid, SIGKILL);
        wait();
    }
    closePipes();
}

bool CCommandJob::start(const std::string& line, const bool captureOutput)
{
    if (m_running)
        return false;
    closePipes();
    m_errorText.clear();
    m_output.clear();
    m_stopped = false;
    m_killed = false;
    m_status = 0;
    m_pid = -1;

    int errPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (Pipe_utils::openCloseOnExec(errPipe) != 0 ||
        (captureOutput && Pipe_utils::openCloseOnExec(outPipe) != 0))
    {
        m_errorText = std::string("CCommandJob::start: Error pipe ") + strerror(errno) + "\n";
        std::cerr << m_errorText << std::flush;
        Pipe_utils::closeEnd(errPipe[0]);
        Pipe_utils::closeEnd(errPipe[1]);
        m_status = kCannotRun;
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0)
    {
        m_errorText = std::string("CCommandJob::start: Error fork ") + strerror(errno) + "\n";
        std::cerr << m_errorText << std::flush;
        Pipe_utils::closeEnd(errPipe[0]);
        Pipe_utils::closeEnd(errPipe[1]);
        Pipe_utils::closeEnd(outPipe[0]);
        Pipe_utils::closeEnd(outPipe[1]);
        m_status = kCannotRun;
        return false;
    }
    if (pid == 0)
    {
        // The child: a process group of its own, so that a stop reaches
        // every process the shell starts; the default handling of the
        // signals the program may have changed.
        setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, NULL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
        {
            dup2(devNull, STDIN_FILENO);
            close(devNull);
        }
        dup2(errPipe[1], STDERR_FILENO);
        if (outPipe[1] >= 0)
            dup2(outPipe[1], STDOUT_FILENO);
        execl("/bin/sh", "/bin/sh", "-c", line.c_str(), static_cast<char*>(NULL));
        static const char kMessage[] = "CCommandJob: cannot start /bin/sh\n";
        const ssize_t written = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
        static_cast<void>(written);
        _exit(127);
    }
    // Set here too, so that the group exists whichever process runs first.
    setpgid(pid, pid);
    m_pid = pid;
    m_running = true;
    m_reaped = false;
    Pipe_utils::closeEnd(errPipe[1]);
    Pipe_utils::closeEnd(outPipe[1]);
    m_errFd = errPipe[0];
    m_outFd = outPipe[0];
    fcntl(m_errFd, F_SETFL, fcntl(m_errFd, F_GETFL) | O_NONBLOCK);
    if (m_outFd >= 0)
        fcntl(m_outFd, F_SETFL, fcntl(m_outFd, F_GETFL) | O_NONBLOCK);
    return true;
}

void CCommandJob::drain(int& fd, std::string& text, const bool echo)
{
    if (fd < 0)
        return;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n > 0)
        {
            text.append(buffer, static_cast<std::size_t>(n));
            if (echo)
            {
                std::cerr.write(buffer, n);
                std::cerr.flush();
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            Pipe_utils::closeEnd(fd);
        // EAGAIN: nothing more for now.
        return;
    }
}

bool CCommandJob::poll()
{
    if (!m_running)
        return true;
    drain(m_errFd, m_errorText, true);
    drain(m_outFd, m_output, false);
    if (!m_reaped)
    {
        int status = 0;
        const pid_t pid = waitpid(m_pid, &status, WNOHANG);
        if (pid == m_pid)
        {
            m_reaped = true;
            m_status = status;
        }
        else if (pid < 0 && errno == ECHILD)
        {
            // Reaped by someone else: nothing more to learn.
            m_reaped = true;
            m_status = kCannotRun;
        }
    }
    if (m_stopped && !m_killed && nowMs() - m_stopAt >= kGraceMs)
    {
        kill(-m_pid, SIGKILL);
        m_killed = true;
    }
    if (!m_reaped)
        return false;
    // The shell has ended; a process it started in the background may still
    // hold the group (and write into the destination).
    // Zombies that nobody reaps would hold it for ever: after the SIGKILL
    // and one more grace the group counts as gone.
    if (kill(-m_pid, 0) == 0 && !(m_killed && nowMs() - m_stopAt >= 4 * kGraceMs))
    {
        if (!m_stopped)
            stop();
        return false;
    }
    drain(m_errFd, m_errorText, true);
    drain(m_outFd, m_output, false);
    closePipes();
    m_running = false;
    return true;
}

void CCommandJob::wait()
{
    while (!poll())
    {
        // Sleep on the pipes (their end comes with the child's), or a tenth of
        // a second when they are closed already.
        struct pollfd fds[2];
        nfds_t n = 0;
        if (m_errFd >= 0)
        {
            fds[n].fd = m_errFd;
            fds[n].events = POLLIN;
            ++n;
        }
        if (m_outFd >= 0)
        {
            fds[n].fd = m_outFd;
            fds[n].events = POLLIN;
            ++n;
        }
        if (n > 0)
        {
            ::poll(fds, n, 100);
        }
        else if (!m_reaped && !m_stopped)
        {
            int status = 0;
            if (waitpid(m_pid, &status, 0) == m_pid)
            {
                m_reaped = true;
                m_status = status;
            }
        }
        else
        {
            ::poll(NULL, 0, 10);
        }
    }
}

bool CCommandJob::waitForActivity(const int timeoutMs)
{
    struct pollfd fds[2];
    nfds_t n = 0;
    if (m_running && m_errFd >= 0)
    {
        fds[n].fd = m_errFd;
        fds[n].events = POLLIN;
        ++n;
    }
    if (m_running && m_outFd >= 0)
    {
        fds[n].fd = m_outFd;
        fds[n].events = POLLIN;
        ++n;
    }
    if (n > 0)
    {
        ::poll(fds, n, timeoutMs);
        return true;
    }
    if (!m_running || m_reaped)
        return false;
    // The pipes end with the command; the shell that ran it ends a moment
    // later.
    Child_utils::awaitEnd(m_pid, timeoutMs);
    return true;
}

void CCommandJob::stop()
{
    if (!m_running || m_stopped)
        return;
    m_stopped = true;
    m_stopAt = nowMs();
    kill(-m_pid, SIGTERM);
    // A stopped process would never see the SIGTERM.
    kill(-m_pid, SIGCONT);
}

bool CCommandJob::isRunning() const
{
    return m_running;
}

bool CCommandJob::succeeded() const
{
    return !m_running && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}

bool CCommandJob::wasStopped() const
{
    return m_stopped;
}

int CCommandJob::getExitStatus() const
{
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int CCommandJob::getSignal() const
{
    return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}

const std::string& CCommandJob::getErrorText() const
{
    return m_errorText;
}

const std::string& CCommandJob::getOutput() const
{
    return m_output;
}

pid_t CCommandJob::getPid() const
{
    return m_pid;
}

void CCommandJob::closePipes()
{
    Pipe_utils::closeEnd(m_errFd);
    Pipe_utils::closeEnd(m_outFd);
}
