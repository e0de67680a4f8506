/*
 * Implements CFileSystem with the matching system calls and jobs, and returns each result as an
 * errno, with 0 for success.
 */
#include "CSystemFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "CCommandJob.h"
#include "CSyncJob.h"

namespace
{
int errorOf(const int result)
{
    // The calls return 0 or -1; errno is read only on -1, straight after the call, before anything
    // else can change it.
    return result == 0 ? 0 : errno;
}
} // namespace

CSystemFileSystem::CSystemFileSystem() {}

CSystemFileSystem::~CSystemFileSystem() {}

bool CSystemFileSystem::startCommand(CCommandJob& job, const std::string& line,
                                     const bool captureOutput)
{
    return job.start(line, captureOutput);
}

void CSystemFileSystem::startSync(CSyncJob& job, const std::vector<std::string>& paths)
{
    // A false return from a failed fork is dropped: the sync has then already run here, and the
    // job holds its result.
    job.start(paths);
}

int CSystemFileSystem::makeFolder(const std::string& path)
{
    // The process umask narrows 0755.
    return errorOf(mkdir(path.c_str(), 0755));
}

int CSystemFileSystem::renameEntry(const std::string& from, const std::string& to)
{
    // rename replaces an existing target in one step.
    return errorOf(rename(from.c_str(), to.c_str()));
}

int CSystemFileSystem::removeEntry(const std::string& path)
{
    return errorOf(unlink(path.c_str()));
}

int CSystemFileSystem::removeFolder(const std::string& path)
{
    return errorOf(rmdir(path.c_str()));
}

Check_utils::T_FS CSystemFileSystem::fileSystemOf(const std::string& path)
{
    return Check_utils::fileSystemOf(path);
}
