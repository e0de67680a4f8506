/*
 * Gives the one process-wide CSystemFileSystem as the default CFileSystem.
 */
#include "CFileSystem.h"

#include "CSystemFileSystem.h"

CFileSystem::~CFileSystem() {}

CFileSystem& CFileSystem::system()
{
    static CSystemFileSystem fileSystem;
    return fileSystem;
}
