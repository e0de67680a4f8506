#ifndef RECORDINGFILESYSTEM_H
#define RECORDINGFILESYSTEM_H

#include <string>
#include <vector>

#include "CSystemFileSystem.h"

// The file system of the operations as the tests see it: every event goes
// to the real system and is kept, in order, as text, with the paths below
// the root written from it ("/dst/a") and a temporary folder's name as
// "<tmp>":
//
//     "run \cp -r -- /src/a /dst/<tmp>"   a command started
//     "sync /dst/<tmp>"                    a write to the device
//     "rename /dst/<tmp>/a /dst/a"
//     "mkdir /dst/<tmp>", "rmdir /dst/<tmp>", "unlink /dst/a"
//
// Any event can be made to fail instead: the nth event of a kind ("sync",
// "rename", ...) gets an errno and does nothing; a sync can also have its
// child end by a signal. The file system's type can be FAT.
class RecordingFileSystem : public CSystemFileSystem
{
public:
    explicit RecordingFileSystem(const std::string& root);
    virtual ~RecordingFileSystem();

    const std::vector<std::string>& events() const { return m_events; }
    // The events of one kind, in order.
    std::vector<std::string> eventsOf(const std::string& kind) const;

    // The nth (from 1) event of the kind fails with the errno; for a sync, a
    // negative number is the signal that ends its child.
    void fail(const std::string& kind, const int nth, const int error);
    // From now on every sync waits in its child until releaseSyncs().
    void holdSyncs();
    void releaseSyncs();
    // fileSystemOf says FAT, or another device than the real one (a move
    // then copies); the rest is the real file system's.
    bool fat = false;
    bool elsewhere = false;
    // When not negative, fileSystemOf says this many bytes are free.
    long long freeBytes = -1;

    virtual bool startCommand(CCommandJob& job, const std::string& line, const bool captureOutput);
    virtual void startSync(CSyncJob& job, const std::vector<std::string>& paths);
    virtual int makeFolder(const std::string& path);
    virtual int renameEntry(const std::string& from, const std::string& to);
    virtual int removeEntry(const std::string& path);
    virtual int removeFolder(const std::string& path);
    virtual Check_utils::T_FS fileSystemOf(const std::string& path);

private:
    // Keeps the event; its planned failure, or 0.
    int record(const std::string& kind, const std::string& text);
    std::string shown(const std::string& text) const;

    std::string m_root;
    std::vector<std::string> m_events;
    struct T_FAILURE
    {
        std::string kind;
        int nth;
        int error;
    };
    std::vector<T_FAILURE> m_failures;
    // The pipe the held syncs wait on: its end is closed to let them go.
    int m_gate[2] = {-1, -1};
};

#endif
