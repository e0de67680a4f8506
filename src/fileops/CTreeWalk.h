#ifndef CTREEWALK_H
#define CTREEWALK_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "CFolderReader.h"
#include "File_utils.h"

// Walks trees a little at a time: the sizes and entry counts of the progress
// window are gathered over many frames, so that a large tree never stops the
// window loop. Links are not followed; unreadable parts are skipped, and a snapshot
// tells that it is incomplete.
//
// A walk may also record what it meets (a snapshot), which the operations
// use to see what a cut command left behind (CCutCleaner).
class CTreeWalk
{
public:
    // Facts of one entry that tell whether a command touched it.
    struct T_ENTRY
    {
        bool isDir;
        bool isFile;
        File_utils::T_SIZE size;
        long long mtimeNs;
        ino_t inode;
    };
    // Entries below a root, by path relative to it ("" is the root itself).
    typedef std::map<std::string, T_ENTRY> T_SNAPSHOT;

    CTreeWalk();
    ~CTreeWalk();

    // Starts a walk over the paths, each with everything below it; a
    // missing path counts nothing. A walk in progress is dropped.
    void start(const std::vector<std::string>& paths);
    // Starts a walk that also records everything at and below root, by path
    // relative to it (the snapshot), a little at a time like any walk.
    void startSnapshot(const std::string& root);
    // Once done: the snapshot, and whether every folder of it could be read
    // (an entry that could not be read is missing from it).
    const T_SNAPSHOT& getSnapshot() const;
    // Hands the snapshot over without copying it; the walk keeps an empty
    // one.
    void takeSnapshot(T_SNAPSHOT& snapshot);
    bool isComplete() const;
    // Walks on until the walk is done or budgetMs milliseconds are spent;
    // true when done.
    bool step(const unsigned int budgetMs);
    // Walks to the end.
    void finish();
    bool isDone() const;
    // Bytes of the regular files and number of entries met so far.
    File_utils::T_SIZE getBytes() const;
    File_utils::T_SIZE getEntries() const;
    // Once done: the bytes and entries counted before each of the paths
    // given to start, and after the last one (one more value than paths).
    const std::vector<File_utils::T_SIZE>& getBytesBefore() const;
    const std::vector<File_utils::T_SIZE>& getEntriesBefore() const;

    // The facts of an entry (lstat); false when it does not exist.
    static bool entryOf(const std::string& path, T_ENTRY& entry);

private:
    CTreeWalk(const CTreeWalk&);
    CTreeWalk& operator=(const CTreeWalk&);

    void closeAll();

    // Paths still to look at, and the folders being read, deepest last.
    std::vector<std::string> m_pending;
    std::vector<std::unique_ptr<CFolderReader>> m_dirs;
    File_utils::T_SIZE m_bytes;
    File_utils::T_SIZE m_entries;
    std::vector<File_utils::T_SIZE> m_bytesBefore;
    std::vector<File_utils::T_SIZE> m_entriesBefore;
    bool m_finished;
    // Recording a snapshot of m_root, and whether nothing was unreadable.
    bool m_recording;
    bool m_complete;
    std::string m_root;
    T_SNAPSHOT m_snapshot;
};

#endif
