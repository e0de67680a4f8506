/*
 * Walks the given paths depth-first with lstat, a little per call to step, adding up the bytes of
 * regular files and the number of entries. The paths are popped from the back of m_pending, and
 * each folder met gets a CFolderReader on top of m_dirs, so the deepest open folder is always read
 * next. Whenever m_dirs is empty the running totals are appended to the "before" lists, which
 * gives one value before each path and one after the last. In snapshot mode each entry found is
 * also stored under its path relative to m_root. start or startSnapshot must come before step or
 * finish.
 */
#include "CTreeWalk.h"

#include <sys/stat.h>

#include "CFrameBudget.h"

// m_finished starts true, so step on a walk never started returns true at once.
CTreeWalk::CTreeWalk()
    : m_bytes(0), m_entries(0), m_finished(true), m_recording(false), m_complete(true)
{
}

CTreeWalk::~CTreeWalk()
{
    closeAll();
}

void CTreeWalk::closeAll()
{
    // Each reader is owned through a unique_ptr, so clearing the stack destroys every open reader.
    m_dirs.clear();
}

void CTreeWalk::start(const std::vector<std::string>& paths)
{
    closeAll();
    // Taken from the back: reversed, so that the paths are walked in order.
    m_pending.assign(paths.rbegin(), paths.rend());
    m_bytes = 0;
    m_entries = 0;
    m_bytesBefore.clear();
    m_entriesBefore.clear();
    m_finished = false;
    m_recording = false;
    m_complete = true;
    // Cleared even for a plain walk, so getSnapshot after one gives an empty map.
    m_snapshot.clear();
}

void CTreeWalk::startSnapshot(const std::string& root)
{
    start(std::vector<std::string>(1, root));
    // start resets m_recording to false, so it has to be set after that call.
    m_recording = true;
    m_root = root;
}

const CTreeWalk::T_SNAPSHOT& CTreeWalk::getSnapshot() const
{
    return m_snapshot;
}

void CTreeWalk::takeSnapshot(T_SNAPSHOT& snapshot)
{
    // Clearing first means the walk is left with an empty map after the swap, whatever the caller
    // passed in.
    snapshot.clear();
    snapshot.swap(m_snapshot);
}

bool CTreeWalk::isComplete() const
{
    return m_complete;
}

bool CTreeWalk::step(const unsigned int budgetMs)
{
    CFrameBudget budget(budgetMs);
    CFolderReader::T_ENTRY item;
    while (!m_finished)
    {
        std::string path;
        if (m_dirs.empty())
        {
            // Between two of the paths given: note the counts so far.
            m_bytesBefore.push_back(m_bytes);
            m_entriesBefore.push_back(m_entries);
            if (m_pending.empty())
            {
                m_finished = true;
                break;
            }
            path = m_pending.back();
            m_pending.pop_back();
        }
        else
        {
            // The budget is checked only between folder entries, so given paths that are not
            // folders are handled without a check.
            if (budget.spent())
                return false;
            CFolderReader& dir = *m_dirs.back();
            if (!dir.next(item))
            {
                // A reader that stopped on an error marks the snapshot incomplete; the rest of
                // that folder is missing from it.
                if (dir.failed())
                    m_complete = false;
                m_dirs.pop_back();
                continue;
            }
            path = File_utils::targetPath(dir.getFolder(), item.name);
        }
        T_ENTRY entry;
        // A path lstat cannot describe, such as a missing one, counts nothing.
        if (!entryOf(path, entry))
            continue;
        if (m_recording)
            m_snapshot[path.size() > m_root.size() ? path.substr(m_root.size() + 1) : ""] = entry;
        ++m_entries;
        if (entry.isFile)
            m_bytes += entry.size;
        if (entry.isDir)
            m_dirs.push_back(std::unique_ptr<CFolderReader>(new CFolderReader(path)));
    }
    return true;
}

void CTreeWalk::finish()
{
    // Slices of 1000 ms are repeated until step reports the walk done.
    while (!step(1000))
    {
    }
}

bool CTreeWalk::isDone() const
{
    return m_finished;
}

const std::vector<File_utils::T_SIZE>& CTreeWalk::getBytesBefore() const
{
    return m_bytesBefore;
}

const std::vector<File_utils::T_SIZE>& CTreeWalk::getEntriesBefore() const
{
    return m_entriesBefore;
}

File_utils::T_SIZE CTreeWalk::getBytes() const
{
    return m_bytes;
}

File_utils::T_SIZE CTreeWalk::getEntries() const
{
    return m_entries;
}

bool CTreeWalk::entryOf(const std::string& path, T_ENTRY& entry)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    entry.isDir = S_ISDIR(info.st_mode);
    entry.isFile = S_ISREG(info.st_mode);
    entry.size = static_cast<File_utils::T_SIZE>(info.st_size);
    // For tv_sec 2 and tv_nsec 500 this gives 2000000500.
    entry.mtimeNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                    static_cast<long long>(info.st_mtim.tv_nsec);
    entry.inode = info.st_ino;
    return true;
}
