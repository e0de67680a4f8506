#ifndef EXTRACT_UTILS_H
#define EXTRACT_UTILS_H

#include <string>

#include "CFileSystem.h"
#include "COperationUser.h"

// The flow of the file menu's "Extract here" and "Extract to <folder>".
namespace Extract_utils
{
// True for a name the file menu offers to extract (Archive_utils::formatOf).
bool isArchive(const std::string& name);

// Extracts the archive into the destination directory, as a copy of its
// entries: the tool must be there ("Cannot find unzip!"); its listing must
// be read ("Cannot read <name>:" with the tool's words) and safe (no entry
// outside the folder, none written through a link: "Cannot extract
// <name>:"); on FAT every name must fit the card; the entries must fit the
// free space; a top-level name already there is asked about ("Overwrite
// <name>?" with "Yes", "Yes to all", "No", "Cancel"). Then the operation
// runs with its progress, and its "Error:" box when the tool failed.
void extract(COperationUser& user, const std::string& archive, const std::string& destination,
             CFileSystem& fileSystem = CFileSystem::system());
} // namespace Extract_utils

#endif
