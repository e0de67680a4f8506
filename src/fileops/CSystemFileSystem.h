#ifndef CSYSTEMFILESYSTEM_H
#define CSYSTEMFILESYSTEM_H

#include "CFileSystem.h"

// The file system as the program changes it: each call is the system call
// or the job of the same name, nothing more.
class CSystemFileSystem : public CFileSystem
{
public:
    CSystemFileSystem();
    virtual ~CSystemFileSystem();

    virtual bool startCommand(CCommandJob& job, const std::string& line, const bool captureOutput);
    virtual void startSync(CSyncJob& job, const std::vector<std::string>& paths);
    virtual int makeFolder(const std::string& path);
    virtual int renameEntry(const std::string& from, const std::string& to);
    virtual int removeEntry(const std::string& path);
    virtual int removeFolder(const std::string& path);
    virtual Check_utils::T_FS fileSystemOf(const std::string& path);

private:
    CSystemFileSystem(const CSystemFileSystem&);
    CSystemFileSystem& operator=(const CSystemFileSystem&);
};

#endif
