#ifndef CSYNCJOB_H
#define CSYNCJOB_H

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
    CSyncJob();
    // A sync still running is waited for: what it writes must reach the card.
    ~CSyncJob();

    // Starts writing the file systems that hold the paths (each path, or
    // the nearest folder above it that exists); one syncfs per file system.
    // False, with a line on the standard error stream, when no child could
    // be made: the sync is then done here, blocking, and has ended.
    bool start(const std::vector<std::string>& paths);

    // Never blocks. True once the sync has ended.
    bool poll();
    // Blocks until the sync has ended.
    void wait();

    bool isRunning() const;
    // After the end: true when every file system was written; otherwise
    // getError() says why.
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

    void ended(const int status);

    pid_t m_pid;
    bool m_running;
    int m_error;
    std::string m_errorText;
    long long m_startMs;
    long long m_durationMs;
};

#endif
