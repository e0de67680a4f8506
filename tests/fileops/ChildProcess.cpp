/*
 * Forks a child for a test body, sends its standard error to a file and returns one exit status
 * for how the child ended. The other helpers run inside such a child: they give it a private mount
 * table, then bind an empty file over a path or make a folder its root. blockFile and enterRoot
 * call privateMounts themselves before mounting.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildProcess
{
int run(const std::function<int()>& body, const std::string& errPath)
{
    // Whatever sits in the buffers would otherwise be written twice.
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        // O_TRUNC leaves only this child's errors in the file; exit code 126 keeps a failed
        // redirection apart from body's result.
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
            _exit(126);
        close(fd);
        int result = 125;
        try
        {
            result = body();
        }
        catch (...)
        {
        }
        // _exit does not flush stdio, so without these whatever body printed would be lost.
        fflush(stdout);
        fflush(stderr);
        _exit(result);
    }
    int status = 0;
    // A signal reaching the parent makes waitpid fail with EINTR; only that error is retried.
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A death by signal becomes 128 plus its number, e.g. SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

bool privateMounts()
{
    // Making / recursively private after unshare keeps later mounts from propagating back into the
    // parent's table.
    return unshare(CLONE_NEWNS) == 0 && mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) == 0;
}

bool blockFile(const std::string& path, const std::string& emptyFile)
{
    if (!privateMounts())
        return false;
    const int fd = open(emptyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return mount(emptyFile.c_str(), path.c_str(), NULL, MS_BIND, NULL) == 0;
}

bool enterRoot(const std::string& root)
{
    // Never bind into a folder that the parent sees: its clean-up would
    // descend into the bound system folders.
    if (!privateMounts())
        return false;
    static const char* const kSystemFolders[] = {"bin",   "sbin",   "lib", "lib32",
                                                 "lib64", "libx32", "usr"};
    for (const char* name : kSystemFolders)
    {
        const std::string host = std::string("/") + name;
        const std::string inside = root + "/" + name;
        struct stat info;
        if (lstat(host.c_str(), &info) != 0)
            continue;
        // A link is copied as the same target text, so a relative target resolves inside root
        // after chroot.
        if (S_ISLNK(info.st_mode))
        {
            char target[PATH_MAX];
            const ssize_t length = readlink(host.c_str(), target, sizeof(target) - 1);
            if (length <= 0)
                return false;
            target[length] = '\0';
            if (symlink(target, inside.c_str()) != 0)
                return false;
        }
        else if (S_ISDIR(info.st_mode))
        {
            if (mkdir(inside.c_str(), 0755) != 0 ||
                mount(host.c_str(), inside.c_str(), NULL, MS_BIND | MS_REC, NULL) != 0)
                return false;
        }
    }
    // chdir("/") moves the working directory into the new root.
    return chroot(root.c_str()) == 0 && chdir("/") == 0;
}
} // namespace ChildProcess
