/*
 * Lists one folder's entries through either a test source from the shared opener or opendir and
 * readdir. next() loops until it finds an entry that is not "." or "..", then kindOf fills in its
 * kind from the raw type, falling back to an lstat through lookUp when the type is DT_UNKNOWN. The
 * first end or error closes the reader and keeps the errno in m_error, so failed() tells a short
 * read from a whole one.
 */
#include "CFolderReader.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

#include "File_utils.h"

namespace
{
// A function-local static, shared by every reader; setOpener affects only readers built after it.
CFolderReader::T_OPENER& opener()
{
    static CFolderReader::T_OPENER s_opener;
    return s_opener;
}

bool isDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
} // namespace

CFolderReader::CSource::~CSource() {}

void CFolderReader::setOpener(const T_OPENER& newOpener)
{
    opener() = newOpener;
}

CFolderReader::CFolderReader(const std::string& folder)
    : m_folder(folder), m_dir(NULL), m_source(NULL), m_error(0), m_done(false), m_nbLookUps(0)
{
    if (opener())
        m_source = opener()(folder, m_error);
    else
    {
        m_dir = opendir(folder.c_str());
        if (m_dir == NULL)
            m_error = errno;
    }
    // Neither opened: the reader is done at once, and an opener that gives NULL without an error
    // still reads as failed, with ENOENT.
    if (m_dir == NULL && m_source == NULL)
    {
        m_done = true;
        if (m_error == 0)
            m_error = ENOENT;
    }
}

CFolderReader::~CFolderReader()
{
    close();
}

void CFolderReader::close()
{
    if (m_dir != NULL)
        closedir(static_cast<DIR*>(m_dir));
    delete m_source;
    m_dir = NULL;
    m_source = NULL;
    m_done = true;
}

bool CFolderReader::next(T_ENTRY& entry)
{
    while (!m_done)
    {
        unsigned char type = DT_UNKNOWN;
        if (m_source != NULL)
        {
            // A source's end leaves m_error at 0; only its read error sets it.
            if (!m_source->read(entry.name, type, m_error))
            {
                close();
                return false;
            }
            if (isDots(entry.name.c_str()))
                continue;
        }
        else
        {
            // readdir tells its end from an error only through errno.
            errno = 0;
            const struct dirent* item = readdir(static_cast<DIR*>(m_dir));
            if (item == NULL)
            {
                m_error = errno;
                close();
                return false;
            }
            if (isDots(item->d_name))
                continue;
            entry.name = item->d_name;
            type = item->d_type;
        }
        // False means the entry vanished before its lstat, so the loop moves on to the next one.
        if (kindOf(entry.name, type, entry))
            return true;
    }
    return false;
}

bool CFolderReader::kindOf(const std::string& name, const unsigned char type, T_ENTRY& entry) const
{
    entry.known = false;
    switch (type)
    {
    case DT_DIR:
        entry.kind = T_KIND_DIR;
        return true;
    case DT_LNK:
        entry.kind = T_KIND_LINK;
        return true;
    case DT_UNKNOWN:
        break;
    default:
        entry.kind = T_KIND_OTHER;
        return true;
    }
    if (!lookUp(name, entry.info, false))
        return false;
    if (S_ISLNK(entry.info.st_mode))
        entry.kind = T_KIND_LINK;
    else
    {
        // What lstat says of an entry that is no link is what stat says.
        entry.kind = S_ISDIR(entry.info.st_mode) ? T_KIND_DIR : T_KIND_OTHER;
        entry.known = true;
    }
    return true;
}

bool CFolderReader::lookUp(const std::string& name, struct stat& info, const bool follow) const
{
    // Counted before the call, so failed lookups count too.
    ++m_nbLookUps;
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    // Relative to the open folder, which saves the kernel from walking the
    // whole path again.
    if (m_dir != NULL)
        return fstatat(dirfd(static_cast<DIR*>(m_dir)), name.c_str(), &info, flags) == 0;
    // Without a DIR (a test source), the folder path is joined with the name.
    return fstatat(AT_FDCWD, File_utils::targetPath(m_folder, name).c_str(), &info, flags) == 0;
}

bool CFolderReader::failed() const
{
    return m_error != 0;
}

unsigned long CFolderReader::getNbLookUps() const
{
    return m_nbLookUps;
}

int CFolderReader::getError() const
{
    return m_error;
}

bool CFolderReader::isDone() const
{
    return m_done;
}

const std::string& CFolderReader::getFolder() const
{
    return m_folder;
}
