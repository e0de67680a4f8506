#ifndef CFILESYSTEM_H
#define CFILESYSTEM_H

#include <string>
#include <vector>

#include "Check_utils.h"

class CCommandJob;
class CSyncJob;

// The one way by which the steps of an operation change the file systems:
// the shell commands they start (the copies, the removals), the writes of a
// file system to its device, and the few changes they make themselves (the
// temporary folder made and removed, the renames to the final names), and
// what they learn of a file system (its type and free space).
//
// The program uses CSystemFileSystem, which calls the system. A test may put
// a file system of its own in its place, which keeps every event in order
// and can fail any of them, to see that the steps keep their order (nothing
// gets its final name before it is on the device, no source goes before its
// copy is) and say what failed.
class CFileSystem
{
public:
    virtual ~CFileSystem();

    // The program's own (a CSystemFileSystem), for the whole run.
    static CFileSystem& system();

    // Starts the shell command line in the job (CCommandJob::start).
    virtual bool startCommand(CCommandJob& job, const std::string& line,
                              const bool captureOutput) = 0;
    // Starts writing the file systems that hold the paths to their devices
    // (CSyncJob::start).
    virtual void startSync(CSyncJob& job, const std::vector<std::string>& paths) = 0;

    // Each returns 0, or the errno of its failure.
    // mkdir with mode 0755.
    virtual int makeFolder(const std::string& path) = 0;
    // rename: replaces a file, a link or one name of a file with other hard
    // links at `to` in one step, never writing through it.
    virtual int renameEntry(const std::string& from, const std::string& to) = 0;
    // unlink of an entry that is not a folder, rmdir of an empty folder.
    virtual int removeEntry(const std::string& path) = 0;
    virtual int removeFolder(const std::string& path) = 0;

    // The file system that holds the path (Check_utils::fileSystemOf).
    virtual Check_utils::T_FS fileSystemOf(const std::string& path) = 0;
};

#endif
