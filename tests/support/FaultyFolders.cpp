/*
 * Installs a folder opener in CFolderReader for this object's lifetime. The opener reads real
 * folders with opendir and readdir but injects faults. Each open first checks the refused map and
 * fails with its stored error. Otherwise it looks up the failing map, whose count and error go to
 * the CFaultySource it builds, and each source also takes the current unknown-kinds flag. The
 * lambda reads the members at each open, so the setters take effect for folders opened after they
 * are called.
 */
#include "FaultyFolders.h"

#include <cstring>
#include <dirent.h>

#include "CFolderReader.h"

namespace
{
// One real folder read with readdir, with the faults asked for.
class CFaultySource : public CFolderReader::CSource
{
public:
    CFaultySource(DIR* dir, const bool unknownKinds, const std::size_t failAfter,
                  const int failError)
        : m_dir(dir), m_unknownKinds(unknownKinds), m_failAfter(failAfter), m_failError(failError),
          m_read(0)
    {
    }
    ~CFaultySource() override { closedir(m_dir); }

    bool read(std::string& name, unsigned char& type, int& error) override
    {
        // The fault check runs before readdir, so with failReading(folder, 2) the first two
        // entries other than "." and ".." are returned and the next call fails with EIO. A stored
        // error of 0 means no fault.
        if (m_failError != 0 && m_read == m_failAfter)
        {
            error = m_failError;
            return false;
        }
        // Cleared so that the end of the folder, where readdir gives NULL without setting errno,
        // reports error 0 and not a stale value.
        errno = 0;
        const struct dirent* item = readdir(m_dir);
        if (item == NULL)
        {
            error = errno;
            return false;
        }
        // Only real entries count toward the failure point, so "." and ".." never use up the
        // allowance.
        if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
            ++m_read;
        name = item->d_name;
        type = m_unknownKinds ? static_cast<unsigned char>(DT_UNKNOWN) : item->d_type;
        return true;
    }

private:
    DIR* const m_dir;
    const bool m_unknownKinds;
    const std::size_t m_failAfter;
    const int m_failError;
    std::size_t m_read;
};
} // namespace

FaultyFolders::FaultyFolders() : m_unknownKinds(false)
{
    CFolderReader::setOpener([this](const std::string& folder, int& error) {
        const std::map<std::string, int>::const_iterator refused = m_refused.find(folder);
        if (refused != m_refused.end())
        {
            error = refused->second;
            return static_cast<CFolderReader::CSource*>(NULL);
        }
        DIR* dir = opendir(folder.c_str());
        if (dir == NULL)
        {
            error = errno;
            return static_cast<CFolderReader::CSource*>(NULL);
        }
        const std::map<std::string, std::pair<std::size_t, int>>::const_iterator failing =
            m_failing.find(folder);
        return static_cast<CFolderReader::CSource*>(
            failing == m_failing.end()
                ? new CFaultySource(dir, m_unknownKinds, 0, 0)
                : new CFaultySource(dir, m_unknownKinds, failing->second.first,
                                    failing->second.second));
    });
}

FaultyFolders::~FaultyFolders()
{
    // The installed lambda captures this, so it is replaced with an empty opener before the object
    // goes away.
    CFolderReader::setOpener(CFolderReader::T_OPENER());
}

void FaultyFolders::unknownKinds()
{
    m_unknownKinds = true;
}

void FaultyFolders::refuseOpen(const std::string& folder, const int error)
{
    m_refused[folder] = error;
}

void FaultyFolders::failReading(const std::string& folder, const std::size_t after, const int error)
{
    m_failing[folder] = std::make_pair(after, error);
}
