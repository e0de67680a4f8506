#ifndef CSYNCJOB_H
#define CSYNCJOB_H

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Writes what the kernel still holds in memory for some file systems to
// their devices, in a child process, so that the window loop goes on while
// the card is written.
//
// Written data reaches a memory card only some 30 seconds after the command
// that wrote it has ended; until then a power cut loses it, and on FAT it
// can leave files listed at 0 bytes or an overwritten file unreadable. The
// child calls syncfs on one folder of each file system (sync where the
// kernel has no syncfs): the file system's data and its folders are then on
// the device. fsync of the files alone is not enough there: a new folder's
// own entry may still be lost.
class CSyncJob
{
public:
    // What the child does with the folders (one per file system): 0 when
    // all were written, else the errno of the first failure. Runs after
    // fork, so only calls that are safe there.
    typedef std::function<int(const std::vector<std::string>&)> T_WRITER;

    CSyncJob();
    // A sync still running is waited for: what it writes must reach the card.
    ~CSyncJob();

    // Starts writing the file systems that hold the paths (each path, or
    // the nearest folder above it that exists); one syncfs per file system.
    // False, with a line on the standard error stream, when no child could
    // be made: the sync is then done here, blocking, and has ended.
    bool start(const std::vector<std::string>& paths);
    // The same with another writer in the child (the tests make it fail or
    // end by a signal).
    bool start(const std::vector<std::string>& paths, const T_WRITER& writer);
    // The program's writer: syncfs on each folder (sync where the kernel
    // has none, or when the folder is gone).
    static int writeAll(const std::vector<std::string>& folders);

    // Never blocks. True once the sync has ended.
    bool poll();
    // Waits up to timeoutMs for the child to end (poll() then tells). False
    // at once when there is nothing to wait on.
    bool waitForActivity(const int timeoutMs);
    // Blocks until the sync has ended.
    void wait();

    bool isRunning() const;
    // After the end: true when every file system was written; otherwise
    // getError() names them and says why: the error of the first failure,
    // or the signal that ended the child ("ended by signal 9 (Killed)").
    bool succeeded() const;
    const std::string& getError() const;
    // After the end: how long it took, in milliseconds.
    long long getDurationMs() const;

    // Folders of distinct file systems among the paths (or their nearest
    // existing parents), in the order met; what start() writes.
    static std::vector<std::string> fileSystemsOf(const std::vector<std::string>& paths);

private:
    CSyncJob(const CSyncJob&);
    CSyncJob& operator=(const CSyncJob&);

    // The child's end as waitpid gave it (pid: what waitpid returned).
    void reaped(const pid_t pid, const int status);
    void ended(const int error, const int signal);

    pid_t m_pid;
    // Read end of a pipe whose write end only the child holds: it reads as
    // ended when the child has exited.
    int m_doneFd;
    bool m_running;
    int m_error;
    std::string m_errorText;
    std::vector<std::string> m_folders;
    long long m_startMs;
    long long m_durationMs;
};

#endif
