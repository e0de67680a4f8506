#include "CFileLister.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// Case-insensitive order of names, in the C locale.
bool compareNames(const T_FILE& a, const T_FILE& b)
{
    return strcasecmp(a.m_name.c_str(), b.m_name.c_str()) < 0;
}
} // namespace

CFileLister::CFileLister() {}

CFileLister::~CFileLister() {}

bool CFileLister::list(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (dir == NULL)
    {
        std::cerr << "CFileLister::list: Error opening dir " << path << std::endl;
        return false;
    }
    m_listDirs.clear();
    m_listFiles.clear();
    // Each entry is queried relative to the open directory, which saves the
    // kernel from walking the whole path again for every entry.
    const int dirFd = dirfd(dir);
    struct stat info;
    for (const struct dirent* entry = readdir(dir); entry != NULL; entry = readdir(dir))
    {
        const std::string name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // A link that cannot be followed (dangling, or a loop) is listed as
        // a file with the link's own size, so that it can still be seen,
        // renamed or deleted.
        const bool followed = fstatat(dirFd, entry->d_name, &info, 0) == 0;
        if (!followed && fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            std::cerr << "CFileLister::list: Error stat " << path << "/" << name << std::endl;
            continue;
        }
        const File_utils::T_SIZE size = static_cast<File_utils::T_SIZE>(info.st_size);
        if (followed && S_ISDIR(info.st_mode))
            m_listDirs.push_back(T_FILE(name, size));
        else
            m_listFiles.push_back(T_FILE(name, size));
    }
    closedir(dir);
    std::sort(m_listFiles.begin(), m_listFiles.end(), compareNames);
    std::sort(m_listDirs.begin(), m_listDirs.end(), compareNames);
    m_listDirs.insert(m_listDirs.begin(), T_FILE("..", 0));
    return true;
}

const T_FILE& CFileLister::operator[](const unsigned int index) const
{
    return index < m_listDirs.size() ? m_listDirs[index] : m_listFiles[index - m_listDirs.size()];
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
