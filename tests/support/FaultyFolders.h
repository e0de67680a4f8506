#ifndef FAULTYFOLDERS_H
#define FAULTYFOLDERS_H

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>

// The real folders, read through CFolderReader's seam with faults that no
// file system of the test machine gives at will: every kind reported
// unknown (as some file systems do, which the readers must look up), a
// folder that cannot be opened, a folder whose reading fails after some
// entries. In force for the life of the object.
class FaultyFolders
{
public:
    FaultyFolders();
    ~FaultyFolders();

    // Every entry comes with the type DT_UNKNOWN.
    void unknownKinds();
    // Opening the folder fails with the error.
    void refuseOpen(const std::string& folder, const int error = EACCES);
    // Reading the folder fails with the error after this many entries
    // other than "." and "..".
    void failReading(const std::string& folder, const std::size_t after, const int error = EIO);

private:
    FaultyFolders(const FaultyFolders&);
    FaultyFolders& operator=(const FaultyFolders&);

    bool m_unknownKinds;
    std::map<std::string, int> m_refused;
    std::map<std::string, std::pair<std::size_t, int>> m_failing;
};

#endif
