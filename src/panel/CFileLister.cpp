#include "CFileLister.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <strings.h>
#include <sys/stat.h>

#include "CFrameBudget.h"

namespace
{
// The size of an entry not looked up yet. No file is this large: sizes are
// signed 64-bit numbers in the kernel.
const File_utils::T_SIZE kSizeUnknown = ~static_cast<File_utils::T_SIZE>(0);

// Names in the C locale's case-insensitive order; names that differ only
// in case by their bytes, so that the order is strict.
int compareNames(const T_FILE& a, const T_FILE& b)
{
    const int result = strcasecmp(a.m_name.c_str(), b.m_name.c_str());
    return result != 0 ? result : strcmp(a.m_name.c_str(), b.m_name.c_str());
}

// The extension: what follows the last dot, none for a name without a dot
// or whose only dot leads it.
const char* extensionOf(const std::string& name)
{
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : name.c_str() + dot + 1;
}

template <typename T> int compareValues(const T a, const T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// The order of the entries by the chosen key, that way round; equal keys
// by name, ascending.
class CEntryOrder
{
public:
    explicit CEntryOrder(const CFileLister::T_ORDER& order) : m_order(order) {}

    bool operator()(const T_FILE& a, const T_FILE& b) const
    {
        int result = 0;
        switch (m_order.sort)
        {
        case CFileLister::T_SORT_EXTENSION:
            result = strcasecmp(extensionOf(a.m_name), extensionOf(b.m_name));
            break;
        case CFileLister::T_SORT_SIZE:
            result = compareValues(a.m_size, b.m_size);
            break;
        case CFileLister::T_SORT_DATE:
            result = compareValues(a.m_time, b.m_time);
            break;
        case CFileLister::T_SORT_NAME:
        default:
            result = compareNames(a, b);
            break;
        }
        if (result == 0)
            return compareNames(a, b) < 0;
        return m_order.descending ? result > 0 : result < 0;
    }

private:
    const CFileLister::T_ORDER m_order;
};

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

CFileLister::CFileLister() : m_noticeAfterMs(0), m_nbLookUps(0) {}

CFileLister::~CFileLister() {}

void CFileLister::setSlowNotice(const std::function<void()>& notice, const unsigned int afterMs)
{
    m_slowNotice = notice;
    m_noticeAfterMs = afterMs;
}

void CFileLister::setOrder(const T_ORDER& order)
{
    m_order = order;
}

const CFileLister::T_ORDER& CFileLister::getOrder() const
{
    return m_order;
}

bool CFileLister::list(const std::string& path)
{
    m_nbLookUps = 0;
    CFolderReader reader(path);
    if (reader.failed())
    {
        std::cerr << "CFileLister::list: Error opening dir " << path << std::endl;
        return false;
    }
    CSlowWatch watch(m_slowNotice, m_noticeAfterMs);
    std::vector<T_FILE> dirs;
    std::vector<T_FILE> files;
    CFolderReader::T_ENTRY item;
    while (reader.next(item))
    {
        watch.pulse();
        if (!m_order.showHidden && item.name[0] == '.')
            continue;
        if (!add(reader, item, dirs, files))
            std::cerr << "CFileLister::list: Error stat " << path << "/" << item.name << std::endl;
    }
    m_nbLookUps = reader.getNbLookUps();
    // A folder not read to its end is not shown as if it were whole.
    if (reader.failed())
    {
        std::cerr << "CFileLister::list: Error reading dir " << path << ": "
                  << strerror(reader.getError()) << std::endl;
        return false;
    }
    const CEntryOrder order(m_order);
    const auto compare = [&watch, &order](const T_FILE& a, const T_FILE& b) {
        watch.pulse();
        return order(a, b);
    };
    std::sort(files.begin(), files.end(), compare);
    std::sort(dirs.begin(), dirs.end(), compare);
    dirs.insert(dirs.begin(), T_FILE("..", 0));
    m_path = path;
    m_listDirs.swap(dirs);
    m_listFiles.swap(files);
    return true;
}

bool CFileLister::add(const CFolderReader& reader, const CFolderReader::T_ENTRY& item,
                      std::vector<T_FILE>& dirs, std::vector<T_FILE>& files) const
{
    std::vector<T_FILE>& list = item.kind == CFolderReader::T_KIND_DIR ? dirs : files;
    if (item.kind != CFolderReader::T_KIND_LINK)
    {
        // Sorting by size or date needs what only a lookup tells, once.
        if (item.known)
            list.push_back(T_FILE(item.name, static_cast<File_utils::T_SIZE>(item.info.st_size),
                                  item.info.st_mtime));
        else if (m_order.sort != T_SORT_SIZE && m_order.sort != T_SORT_DATE)
            list.push_back(T_FILE(item.name, kSizeUnknown));
        else
        {
            struct stat info;
            if (reader.lookUp(item.name, info, true))
                list.push_back(T_FILE(item.name, static_cast<File_utils::T_SIZE>(info.st_size),
                                      info.st_mtime));
            else
                list.push_back(T_FILE(item.name, 0)); // gone since it was read
        }
        return true;
    }
    // A link may lead to a directory. One that cannot be followed (dangling,
    // or a loop) is listed as a file with the link's own size, so that it
    // can still be seen, renamed or deleted.
    struct stat info;
    const bool followed = reader.lookUp(item.name, info, true);
    if (!followed && !reader.lookUp(item.name, info, false))
        return false;
    const T_FILE file(item.name, static_cast<File_utils::T_SIZE>(info.st_size), info.st_mtime);
    if (followed && S_ISDIR(info.st_mode))
        dirs.push_back(file);
    else
        files.push_back(file);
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
        ++m_nbLookUps;
        bool found = stat(path.c_str(), &info) == 0;
        if (!found)
        {
            ++m_nbLookUps;
            found = lstat(path.c_str(), &info) == 0;
        }
        file.m_size = found ? static_cast<File_utils::T_SIZE>(info.st_size) : 0;
        file.m_time = found ? info.st_mtime : 0; // 0: gone since the listing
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

unsigned long CFileLister::getNbLookUps() const
{
    return m_nbLookUps;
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
