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
// "Overwrite <name>?" with "Yes", "Yes to all", "No" and "Cancel", after the
// checks of approveTransfer.
void copyFile(const std::vector<std::string>& sources, const std::string& destination);
void moveFile(const std::vector<std::string>& sources, const std::string& destination);

// Renames one entry, asking "Overwrite <name>?" with "Yes" and "No" first
// when the new name exists, and once more for an entry of the same name
// inside an existing folder that the entry would move into. On FAT a name
// the card refuses or changes is refused with a message, and a rename that
// changes only the case goes through a temporary name without a question.
void renameFile(const std::string& oldPath, const std::string& newPath);

// Deletes each path with everything below it.
void removeFile(const std::vector<std::string>& paths);

// Creates the directory and any missing parents; on FAT a name the card
// refuses or changes, or one taken by an entry that differs only in case, is
// refused with a message.
void makeDirectory(const std::string& path);

// Shows the disk space taken by the paths ("Disk used:" box), measured
// with du; nothing is shown when the measuring was stopped.
void diskUsed(const std::vector<std::string>& paths);

// The checks of a copy (move false) or move of a selection into the
// destination folder, made before any command runs, with their messages:
// folders that would land inside themselves are refused; on FAT, entries the
// card cannot hold are listed in one question ("Skip them" or "Cancel");
// when the rest does not fit in the free space, nothing goes. approved
// receives the sources that may go, in their order; false when none may go.
// bytes and entries receive their totals as the checks measured them, for
// COperation::setSourceTotals, or stay empty when some were not measured.
bool approveTransfer(const std::vector<std::string>& selection, const std::string& destination,
                     const bool move, std::vector<std::string>& approved,
                     std::vector<File_utils::T_SIZE>& bytes,
                     std::vector<File_utils::T_SIZE>& entries);

// Renames oldPath to newPath through the temporary name, for a rename that
// only changes case; when the second step fails the entry gets its old name
// back. Each step shows its failure. True when the entry has the new name.
bool renameThrough(const std::string& oldPath, const std::string& temporary,
                   const std::string& newPath);

// Runs the operation to its end with its dialogs: the overwrite questions,
// the progress window, and the "Error:" box when an item failed.
void run(COperation& operation);

// The lines of the "Error:" box of a finished operation; empty when
// nothing failed (a stopped operation is no failure).
std::vector<std::string> errorReport(const COperation& operation);
} // namespace Operation_utils

#endif
