#include "CSyncJob.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Clock_utils.h"
#include "File_utils.h"

namespace
{
using Clock_utils::nowMs;

// Writes the file system of each folder; 0, or the errno of the first
// failure. Only calls that are safe in a child of a forked process.
int syncAll(const std::vector<std::string>& folders)
{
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
            if (errno == ENOSYS)
                sync();
            else if (error == 0)
                error = errno;
        }
        close(fd);
    }
    return error;
}
} // namespace

CSyncJob::CSyncJob() : m_pid(-1), m_running(false), m_error(0), m_startMs(0), m_durationMs(0) {}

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
        while (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        {
            const std::string parent = File_utils::parentPath(folder);
            if (parent == folder)
                break;
            folder = parent.empty() ? "/" : parent;
        }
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
    if (m_running)
        return false;
    m_error = 0;
    m_errorText.clear();
    m_startMs = nowMs();
    m_durationMs = 0;
    const std::vector<std::string> folders = fileSystemsOf(paths);
    const pid_t pid = fork();
    if (pid < 0)
    {
        std::cerr << "CSyncJob::start: Error fork " << strerror(errno) << std::endl;
        ended(syncAll(folders));
        return false;
    }
    if (pid == 0)
        _exit(syncAll(folders) & 0xff);
    m_pid = pid;
    m_running = true;
    return true;
}

void CSyncJob::ended(const int error)
{
    m_running = false;
    m_pid = -1;
    m_error = error;
    m_errorText = error != 0 ? strerror(error) : "";
    m_durationMs = nowMs() - m_startMs;
    if (error != 0)
        std::cerr << "CSyncJob: Error writing to the device: " << m_errorText << std::endl;
}

bool CSyncJob::poll()
{
    if (!m_running)
        return true;
    int status = 0;
    const pid_t pid = waitpid(m_pid, &status, WNOHANG);
    if (pid == 0)
        return false;
    if (pid == m_pid && WIFEXITED(status))
        ended(WEXITSTATUS(status));
    else
        // Ended by a signal, or reaped elsewhere: whether it wrote
        // everything is unknown, which counts as a failure.
        ended(pid == m_pid ? EINTR : ECHILD);
    return true;
}

void CSyncJob::wait()
{
    if (!m_running)
        return;
    int status = 0;
    pid_t pid;
    do
        pid = waitpid(m_pid, &status, 0);
    while (pid < 0 && errno == EINTR);
    if (pid == m_pid && WIFEXITED(status))
        ended(WEXITSTATUS(status));
    else
        ended(pid == m_pid ? EINTR : ECHILD);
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
