/*
 * Runs a writer over one folder per file system in a forked child and follows its end without
 * stopping the caller. start() picks the folders with fileSystemsOf, opens a pipe whose write end
 * only the child keeps, and forks. poll(), waitForActivity() and wait() then reap the child. Each
 * path to the end goes through reaped() and ended(), which clear the running state, record the
 * errno or the negated signal, and build the error text.
 */
#include "CSyncJob.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Child_utils.h"
#include "Clock_utils.h"
#include "File_utils.h"
#include "Pipe_utils.h"

namespace
{
using Clock_utils::nowMs;
} // namespace

int CSyncJob::writeAll(const std::vector<std::string>& folders)
{
    // Only the first syncfs errno is kept; the later folders are still written, but their errors
    // are not reported.
    int error = 0;
    for (std::size_t i = 0; i < folders.size(); ++i)
    {
        const int fd = open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
        {
            // Gone meanwhile: everything is written instead.
            sync();
            continue;
        }
        if (syncfs(fd) != 0)
        {
            // A kernel without syncfs gets sync instead, which writes everything and reports no
            // error.
            if (errno == ENOSYS)
                sync();
            else if (error == 0)
                error = errno;
        }
        close(fd);
    }
    return error;
}

CSyncJob::CSyncJob()
    : m_pid(-1), m_doneFd(-1), m_running(false), m_error(0), m_startMs(0), m_durationMs(0)
{
}

CSyncJob::~CSyncJob()
{
    wait();
}

std::vector<std::string> CSyncJob::fileSystemsOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> folders;
    std::vector<dev_t> devices;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        std::string folder = paths[i];
        struct stat info;
        // Climbs to the nearest existing folder: for /card/new/a.txt where only /card exists, two
        // steps give /card. A path to a file also climbs to its folder.
        while (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        {
            const std::string parent = File_utils::parentPath(folder);
            // parentPath returning the same path means the top is reached, which ends the climb.
            if (parent == folder)
                break;
            folder = parent.empty() ? "/" : parent;
        }
        // Checked again because the climb may have stopped on a path that does not exist; such a
        // path is skipped.
        if (stat(folder.c_str(), &info) != 0)
            continue;
        bool known = false;
        for (std::size_t d = 0; d < devices.size() && !known; ++d)
            known = devices[d] == info.st_dev;
        if (known)
            continue;
        devices.push_back(info.st_dev);
        folders.push_back(folder);
    }
    return folders;
}

bool CSyncJob::start(const std::vector<std::string>& paths)
{
    return start(paths, &CSyncJob::writeAll);
}

bool CSyncJob::start(const std::vector<std::string>& paths, const T_WRITER& writer)
{
    if (m_running)
        return false;
    m_error = 0;
    m_errorText.clear();
    m_startMs = nowMs();
    m_durationMs = 0;
    // Taken before fork, so the child writes the same folders that the error text later names.
    m_folders = fileSystemsOf(paths);
    // Without the pipe the sync still runs; its end is then only seen by
    // poll().
    int done[2] = {-1, -1};
    if (Pipe_utils::openCloseOnExec(done) != 0)
        done[0] = done[1] = -1;
    const pid_t pid = fork();
    if (pid < 0)
    {
        std::cerr << "CSyncJob::start: Error fork " << strerror(errno) << std::endl;
        Pipe_utils::closeEnd(done[0]);
        Pipe_utils::closeEnd(done[1]);
        // With no child, the writer runs here and blocks, and its result is recorded as if a child
        // had exited with it.
        ended(writer(m_folders), 0);
        return false;
    }
    if (pid == 0)
    {
        // The child keeps only the write end, which closes at _exit; _exit also skips the parent's
        // stdio flush and exit handlers. Only the low 8 bits of the status survive, which is
        // enough for an errno such as EIO (5).
        Pipe_utils::closeEnd(done[0]);
        _exit(writer(m_folders) & 0xff);
    }
    // Closing the parent's write end leaves the child as its only holder, so the read end reports
    // hang-up once the child exits.
    Pipe_utils::closeEnd(done[1]);
    m_doneFd = done[0];
    m_pid = pid;
    m_running = true;
    return true;
}

// An exit code is taken as an errno, a kill by a signal as that signal, and any other status as
// SIGKILL.
void CSyncJob::reaped(const pid_t pid, const int status)
{
    if (pid != m_pid)
        // Reaped elsewhere: whether it wrote everything is unknown, which
        // counts as a failure.
        ended(ECHILD, 0);
    else if (WIFEXITED(status))
        ended(WEXITSTATUS(status), 0);
    else
        ended(0, WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL);
}

void CSyncJob::ended(const int error, const int signal)
{
    Pipe_utils::closeEnd(m_doneFd);
    m_running = false;
    m_pid = -1;
    // A signal is stored negated so that it never reads as an errno: SIGKILL gives -9.
    m_error = signal != 0 ? -signal : error;
    m_errorText.clear();
    m_durationMs = nowMs() - m_startMs;
    if (m_error == 0)
        return;
    // The text is the folders joined by ", ", then a colon, then the errno text or the signal with
    // its name.
    for (std::size_t i = 0; i < m_folders.size(); ++i)
        m_errorText += (i == 0 ? "" : ", ") + m_folders[i];
    m_errorText += m_folders.empty() ? "" : ": ";
    if (signal != 0)
        m_errorText += "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    else
        m_errorText += strerror(error);
    std::cerr << "CSyncJob: Error writing to the device: " << m_errorText << std::endl;
}

bool CSyncJob::poll()
{
    if (!m_running)
        return true;
    int status = 0;
    // 0 means the child still runs; a reaped pid or -1 both end the job through reaped().
    const pid_t pid = waitpid(m_pid, &status, WNOHANG);
    if (pid == 0)
        return false;
    reaped(pid, status);
    return true;
}

bool CSyncJob::waitForActivity(const int timeoutMs)
{
    if (!m_running || m_doneFd < 0)
        return false;
    struct pollfd done;
    done.fd = m_doneFd;
    done.events = POLLIN;
    const long long start = nowMs();
    if (::poll(&done, 1, timeoutMs) > 0)
    {
        // The child has closed its end on its way out; it can be reaped a
        // moment later.
        const long long left = timeoutMs - (nowMs() - start);
        // awaitEnd gets only what is left of timeoutMs: a 100 ms wait woken after 30 ms passes 70.
        Child_utils::awaitEnd(m_pid, left > 0 ? static_cast<int>(left) : 0);
    }
    // True whether the wait timed out or was woken by the child's exit.
    return true;
}

void CSyncJob::wait()
{
    if (!m_running)
        return;
    int status = 0;
    pid_t pid;
    // Retries only on EINTR; any other failure gives -1, which reaped() records as ECHILD.
    do
        pid = waitpid(m_pid, &status, 0);
    while (pid < 0 && errno == EINTR);
    reaped(pid, status);
}

bool CSyncJob::isRunning() const
{
    return m_running;
}

bool CSyncJob::succeeded() const
{
    return !m_running && m_error == 0;
}

const std::string& CSyncJob::getError() const
{
    return m_errorText;
}

long long CSyncJob::getDurationMs() const
{
    return m_durationMs;
}
