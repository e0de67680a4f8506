#ifndef CARCHIVELISTING_H
#define CARCHIVELISTING_H

#include <cstddef>
#include <string>

#include "Archive_utils.h"
#include "CCommandJob.h"

class CFileSystem;

// The listing of an archive (Archive_utils::listLine), read by its tool
// through the shell while the window loop goes on, a little at a time, so
// that a large compressed archive never stops it; the user may stop it.
class CArchiveListing
{
public:
    CArchiveListing(const Archive_utils::T_FORMAT format, const std::string& archive,
                    CFileSystem& fileSystem);

    // Starts the tool at the first call, then waits on it for at most
    // budgetMs milliseconds; true once it has ended.
    bool step(const unsigned int budgetMs);
    // Ends the tool; nothing is read.
    void stop();

    const std::string& getArchive() const;
    // Entries listed so far (lines of the tool's output).
    std::size_t getNbLines() const;
    // Once ended: the tool ran and said what the archive holds (exit
    // status 0), and its job, for its words.
    bool succeeded() const;
    const CCommandJob& getJob() const;

private:
    CArchiveListing(const CArchiveListing&);
    CArchiveListing& operator=(const CArchiveListing&);

    const Archive_utils::T_FORMAT m_format;
    const std::string m_archive;
    CFileSystem& m_fileSystem;
    bool m_started;
    bool m_ended;
    CCommandJob m_job;
};

#endif
