#include "CFileLister.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <strings.h>
#include <sys/stat.h>

#include "CFolderReader.h"
#include "CFrameBudget.h"

namespace
{
// The size of an entry not looked up yet. No file is this large: sizes are
// signed 64-bit numbers in the kernel.
const File_utils::T_SIZE kSizeUnknown = ~static_cast<File_utils::T_SIZE>(0);

// Case-insensitive order of names, in the C locale.
bool compareNames(const T_FILE& a, const T_FILE& b)
{
    return strcasecmp(a.m_name.c_str(), b.m_name.c_str()) < 0;
}

// Calls a notice once, when a time has passed; the clock is read every 256
// calls of pulse only.
class CSlowWatch
{
public:
    CSlowWatch(const std::function<void()>& notice, const unsigned int afterMs)
        : m_notice(notice), m_budget(afterMs, 256), m_done(!notice)
    {
    }

    void pulse()
    {
        if (m_done || !m_budget.spent())
            return;
        m_done = true;
        m_notice();
    }

private:
    const std::function<void()>& m_notice;
    CFrameBudget m_budget;
    bool m_done;
};
} // namespace

CFileLister::CFileLister() : m_noticeAfterMs(0) {}

CFileLister::~CFileLister() {}

void CFileLister::setSlowNotice(const std::function<void()>& notice, const unsigned int afterMs)
{
    m_slowNotice = notice;
    m_noticeAfterMs = afterMs;
}

bool CFileLister::list(const std::string& path)
{
    CFolderReader reader(path);
    if (reader.failed())
    {
        std::cerr << "CFileLister::list: Error opening dir " << path << std::endl;
        return false;
    }
    CSlowWatch watch(m_slowNotice, m_noticeAfterMs);
    std::vector<T_FILE> dirs;
    std::vector<T_FILE> files;
    CFolderReader::T_ENTRY entry;
    struct stat info;
    while (reader.next(entry))
    {
        watch.pulse();
        if (entry.kind == CFolderReader::T_KIND_DIR)
            dirs.push_back(T_FILE(entry.name, kSizeUnknown));
        else if (entry.kind != CFolderReader::T_KIND_LINK)
            files.push_back(T_FILE(entry.name, kSizeUnknown));
        else
        {
            // A link may lead to a directory. One that cannot be followed
            // (dangling, or a loop) is listed as a file with the link's own
            // size, so that it can still be seen, renamed or deleted.
            const bool followed = reader.lookUp(entry.name, info, true);
            if (!followed && !reader.lookUp(entry.name, info, false))
            {
                std::cerr << "CFileLister::list: Error stat " << path << "/" << entry.name
                          << std::endl;
                continue;
            }
            const File_utils::T_SIZE size = static_cast<File_utils::T_SIZE>(info.st_size);
            if (followed && S_ISDIR(info.st_mode))
                dirs.push_back(T_FILE(entry.name, size));
            else
                files.push_back(T_FILE(entry.name, size));
        }
    }
    // A folder not read to its end is not shown as if it were whole.
    if (reader.failed())
    {
        std::cerr << "CFileLister::list: Error reading dir " << path << ": "
                  << strerror(reader.getError()) << std::endl;
        return false;
    }
    const auto compare = [&watch](const T_FILE& a, const T_FILE& b) {
        watch.pulse();
        return compareNames(a, b);
    };
    std::sort(files.begin(), files.end(), compare);
    std::sort(dirs.begin(), dirs.end(), compare);
    dirs.insert(dirs.begin(), T_FILE("..", 0));
    m_path = path;
    m_listDirs.swap(dirs);
    m_listFiles.swap(files);
    return true;
}

T_FILE& CFileLister::entry(const unsigned int index) const
{
    return index < m_listDirs.size() ? m_listDirs[index] : m_listFiles[index - m_listDirs.size()];
}

const T_FILE& CFileLister::operator[](const unsigned int index) const
{
    T_FILE& file = entry(index);
    if (file.m_size == kSizeUnknown)
    {
        const std::string path = (m_path == "/" ? m_path : m_path + "/") + file.m_name;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0)
            file.m_size = static_cast<File_utils::T_SIZE>(info.st_size);
        else
            file.m_size = 0; // gone since the listing
    }
    return file;
}

const std::string& CFileLister::getName(const unsigned int index) const
{
    return entry(index).m_name;
}

unsigned int CFileLister::getNbTotal() const
{
    return static_cast<unsigned int>(m_listDirs.size() + m_listFiles.size());
}

bool CFileLister::isDirectory(const unsigned int index) const
{
    return index < m_listDirs.size();
}

unsigned int CFileLister::searchDir(const std::string& name) const
{
    for (unsigned int i = 0; i < m_listDirs.size(); ++i)
    {
        if (m_listDirs[i].m_name == name)
            return i;
    }
    return 0;
}
