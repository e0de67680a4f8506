#ifndef OPERATION_UTILS_H
#define OPERATION_UTILS_H

#include <string>
#include <vector>

#include "COperation.h"

// The commander's file operations with everything the user sees of them:
// the overwrite questions (asked for each item just before it runs), the
// progress window with its "Stop?" question, and one "Error:" box after the
// last item when something failed. The window loop goes on all the while.
namespace Operation_utils
{
// Copies or moves each source into the destination directory, asking
// "Overwrite <name>?" with "Yes", "Yes to all", "No" and "Cancel".
void copyFile(const std::vector<std::string>& sources, const std::string& destination);
void moveFile(const std::vector<std::string>& sources, const std::string& destination);

// Renames one entry, asking "Overwrite <name>?" with "Yes" and "No" first
// when the new name exists.
void renameFile(const std::string& oldPath, const std::string& newPath);

// Deletes each path with everything below it.
void removeFile(const std::vector<std::string>& paths);

// Creates the directory and any missing parents.
void makeDirectory(const std::string& path);

// Shows the disk space taken by the paths ("Disk used:" box), measured
// with du; nothing is shown when the measuring was stopped.
void diskUsed(const std::vector<std::string>& paths);

// Runs a prepared copy or move: the place for checks of the whole selection
// before the first question is between constructing the operation and this
// call (see transfer in the source).
//
// Runs the operation to its end with its dialogs: the overwrite questions,
// the progress window, and the "Error:" box when an item failed.
void run(COperation& operation);

// The lines of the "Error:" box of a finished operation; empty when
// nothing failed (a stopped operation is no failure).
std::vector<std::string> errorReport(const COperation& operation);
} // namespace Operation_utils

#endif
