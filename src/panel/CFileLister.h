#ifndef CFILELISTER_H
#define CFILELISTER_H

#include <functional>
#include <string>
#include <vector>

#include "File_utils.h"

// One directory entry.
struct T_FILE
{
    T_FILE() : m_size(0) {}
    T_FILE(const std::string& name, const File_utils::T_SIZE size) : m_name(name), m_size(size) {}

    // The name as the directory returns it, without any directory part.
    std::string m_name;
    // Size in bytes as stat reports it, links followed; 0 for "..".
    File_utils::T_SIZE m_size;
};

// Reads one directory into two sorted lists, offered as one index space:
// the directories first, ".." always at index 0, then everything else.
//
// The listing is made from the names and kinds that the folder reader
// gives: an entry is looked up on its own only when its kind is unknown or
// it is a link, which may lead to a directory. Sizes are learnt one at a time, the
// first time an entry is asked for through operator[]. On a FAT memory card
// every lookup scans the directory from its start, so a stat of each entry
// would cost close to n² on a large directory.
class CFileLister
{
public:
    CFileLister();
    virtual ~CFileLister();

    // Reads the directory. When it cannot be opened or not be read to its
    // end, writes a line to the standard error stream, returns false and
    // keeps the previous listing untouched.
    bool list(const std::string& path);

    // A listing that runs longer than afterMs milliseconds calls notice
    // once, from inside list, so that the screen can say why it stands
    // still.
    void setSlowNotice(const std::function<void()>& notice, const unsigned int afterMs);

    // The entry at an index below getNbTotal(). Its size is looked up the
    // first time it is asked for.
    const T_FILE& operator[](const unsigned int index) const;
    // The name of the entry at an index below getNbTotal(), without any
    // lookup.
    const std::string& getName(const unsigned int index) const;

    unsigned int getNbTotal() const;

    bool isDirectory(const unsigned int index) const;

    // Index of the first directory with exactly this name; 0 when none.
    unsigned int searchDir(const std::string& name) const;

private:
    T_FILE& entry(const unsigned int index) const;

    // The directory listed; sizes not learnt yet are looked up in it.
    std::string m_path;
    // Sizes are filled in on demand, so the lists change under const.
    mutable std::vector<T_FILE> m_listDirs;
    mutable std::vector<T_FILE> m_listFiles;
    std::function<void()> m_slowNotice;
    unsigned int m_noticeAfterMs;
};

#endif
