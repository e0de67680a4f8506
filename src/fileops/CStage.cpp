#include "CStage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CFileSystem.h"
#include "Clock_utils.h"

namespace
{
enum T_KIND
{
    T_KIND_NONE = 0,
    T_KIND_FOLDER,
    // A file, a link, anything that is not a folder.
    T_KIND_OTHER
};

// What stands at the path, links not followed.
T_KIND kindOf(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return T_KIND_NONE;
    return S_ISDIR(info.st_mode) ? T_KIND_FOLDER : T_KIND_OTHER;
}
} // namespace

const char CStage::kPrefix[] = ".commander-tmp-";

CStage::CStage(CFileSystem& fileSystem)
    : m_fileSystem(fileSystem), m_next(0), m_nextEntry(0), m_itemStarted(false), m_itemFailed(false)
{
}

bool CStage::make(const std::string& destination)
{
    m_path.clear();
    for (unsigned int n = 0; n < 1000; ++n)
    {
        std::ostringstream name;
        name << kPrefix << getpid() << "-" << n;
        const std::string path = File_utils::targetPath(destination, name.str());
        const int error = m_fileSystem.makeFolder(path);
        if (error == 0)
        {
            m_path = path;
            return true;
        }
        if (error != EEXIST)
            break;
    }
    return false;
}

bool CStage::isMade() const
{
    return !m_path.empty();
}

const std::string& CStage::getPath() const
{
    return m_path;
}

std::string CStage::writtenPath(const std::string& source) const
{
    return File_utils::targetPath(m_path, File_utils::baseName(source));
}

void CStage::startPlacing(const std::vector<T_ITEM>& items)
{
    m_items = items;
    m_next = 0;
    m_merges.clear();
    m_entries.clear();
    m_nextEntry = 0;
    m_itemStarted = false;
    m_itemFailed = false;
    m_placed.clear();
    m_problems.clear();
}

void CStage::problem(const std::string& relative, const std::string& why)
{
    m_itemFailed = true;
    m_problems.push_back(relative + " not replaced (" + why + ")");
}

void CStage::placeEntry(const std::string& written, const std::string& final,
                        const std::string& relative, const bool isDir)
{
    const T_KIND there = kindOf(final);
    if (isDir && there == T_KIND_FOLDER)
    {
        const T_MERGE merge = {written, final, relative};
        m_merges.push_back(merge);
        return;
    }
    // Inside a merge, an entry of the other kind stays as it is; at the top
    // a folder copy takes the place of a file or link (the answer to the
    // question was about that entry).
    const bool top = relative.find('/') == std::string::npos;
    if (there == T_KIND_FOLDER && !isDir)
    {
        problem(relative, "a folder is there");
        return;
    }
    if (there == T_KIND_OTHER && isDir)
    {
        if (!top)
        {
            problem(relative, "a file is there");
            return;
        }
        // rename cannot put a folder in place of a file or link.
        const int error = m_fileSystem.removeEntry(final);
        if (error != 0)
        {
            problem(relative, strerror(error));
            return;
        }
    }
    const int error = m_fileSystem.renameEntry(written, final);
    if (error != 0)
        problem(relative, strerror(error));
}

bool CStage::place(const unsigned int budgetMs)
{
    const long long until = Clock_utils::nowMs() + budgetMs;
    while (m_next < m_items.size())
    {
        if (Clock_utils::nowMs() >= until)
            return false;
        if (!m_itemStarted)
        {
            // The item: placed whole, or merged entry by entry.
            const T_ITEM& item = m_items[m_next];
            m_itemStarted = true;
            placeEntry(item.written, item.final, File_utils::baseName(item.final),
                       kindOf(item.written) == T_KIND_FOLDER);
        }
        else if (m_nextEntry < m_entries.size())
        {
            // An entry of the folder being merged.
            const File_utils::T_FOLDER_ENTRY& entry = m_entries[m_nextEntry++];
            placeEntry(File_utils::targetPath(m_merging.written, entry.name),
                       File_utils::targetPath(m_merging.final, entry.name),
                       m_merging.relative + "/" + entry.name, entry.isDir);
        }
        else if (!m_merges.empty())
        {
            // The next folder to merge: what it holds, read once.
            m_merging = m_merges.back();
            m_merges.pop_back();
            m_nextEntry = 0;
            if (!File_utils::readFolder(m_merging.written, m_entries))
                problem(m_merging.relative, "its copy could not be read");
            // In name order, as the user reads what was not replaced.
            std::sort(m_entries.begin(), m_entries.end(),
                      [](const File_utils::T_FOLDER_ENTRY& a, const File_utils::T_FOLDER_ENTRY& b) {
                          return a.name < b.name;
                      });
        }
        else
        {
            // Every entry of the item was seen.
            if (!m_itemFailed)
                m_placed.push_back(m_next);
            ++m_next;
            m_itemStarted = false;
            m_itemFailed = false;
            m_entries.clear();
            m_nextEntry = 0;
        }
    }
    return true;
}

const std::vector<std::size_t>& CStage::getPlaced() const
{
    return m_placed;
}

const std::vector<std::string>& CStage::getProblems() const
{
    return m_problems;
}

bool CStage::drop()
{
    if (m_path.empty() || m_fileSystem.removeFolder(m_path) == 0)
    {
        m_path.clear();
        return true;
    }
    return false;
}

void CStage::forget()
{
    m_path.clear();
}
