#ifndef CFILELISTER_H
#define CFILELISTER_H

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "CFolderReader.h"
#include "File_utils.h"

// One directory entry.
struct T_FILE
{
    T_FILE() : m_size(0), m_time(0) {}
    T_FILE(const std::string& name, const File_utils::T_SIZE size, const time_t time = 0)
        : m_name(name), m_size(size), m_time(time)
    {
    }

    // The name as the directory returns it, without any directory part.
    std::string m_name;
    // Size in bytes as stat reports it, links followed; 0 for "..".
    File_utils::T_SIZE m_size;
    // Time of the last change of the contents (seconds since the epoch),
    // learnt with the size.
    time_t m_time;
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
//
// Within the directories and within the files the entries are sorted by
// name, extension, size or date, either way, ties broken by name. Sorting by
// size or date looks every entry up once while listing; the sizes and dates
// learnt then are kept, so nothing is looked up again. Hidden entries (names
// that begin with a dot) may be left out.
class CFileLister
{
public:
    enum T_SORT
    {
        T_SORT_NAME = 0,
        T_SORT_EXTENSION,
        T_SORT_SIZE,
        T_SORT_DATE
    };

    // How a listing is made. The defaults: by name, ascending, hidden
    // entries shown.
    struct T_ORDER
    {
        T_ORDER() : sort(T_SORT_NAME), descending(false), showHidden(true) {}
        T_ORDER(const T_SORT sortBy, const bool isDescending, const bool showsHidden)
            : sort(sortBy), descending(isDescending), showHidden(showsHidden)
        {
        }
        bool operator==(const T_ORDER& other) const
        {
            return sort == other.sort && descending == other.descending &&
                   showHidden == other.showHidden;
        }
        bool operator!=(const T_ORDER& other) const { return !(*this == other); }

        T_SORT sort;
        bool descending;
        bool showHidden;
    };

    CFileLister();
    virtual ~CFileLister();

    // The order of the next listings; the current one stays as it is.
    void setOrder(const T_ORDER& order);
    const T_ORDER& getOrder() const;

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

    // Number of entries looked up (stat, lstat) by the last list and for
    // the sizes asked for since.
    unsigned long getNbLookUps() const;

private:
    T_FILE& entry(const unsigned int index) const;
    // Adds an entry read from the folder to dirs or files; false when it
    // is a link that cannot be looked up at all.
    bool add(const CFolderReader& reader, const CFolderReader::T_ENTRY& item,
             std::vector<T_FILE>& dirs, std::vector<T_FILE>& files) const;

    // The directory listed; sizes not learnt yet are looked up in it.
    std::string m_path;
    // Sizes are filled in on demand, so the lists change under const.
    mutable std::vector<T_FILE> m_listDirs;
    mutable std::vector<T_FILE> m_listFiles;
    std::function<void()> m_slowNotice;
    unsigned int m_noticeAfterMs;
    T_ORDER m_order;
    mutable unsigned long m_nbLookUps;
};

#endif
