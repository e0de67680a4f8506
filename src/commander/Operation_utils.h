#ifndef OPERATION_UTILS_H
#define OPERATION_UTILS_H

#include <string>
#include <vector>

#include "COperation.h"
#include "COperationUser.h"

// The flows of the commander's file operations: what the user is asked and
// shown, in which order, and what each answer does. The overwrite questions
// come for each item just before it runs; the checks and the operation run
// while the user follows them and may stop them; one "Error:" box follows
// the last item when something failed. Everything reaches the user through
// COperationUser (on the screen, CScreenUser, which the commander makes),
// and everything changes the file systems through a CFileSystem (the
// system's, unless a test gives its own).
namespace Operation_utils
{
// Copies or moves each source into the destination directory, asking
// "Overwrite <name>?" with "Yes", "Yes to all", "No" and "Cancel", after the
// checks of approveTransfer.
void copyFile(COperationUser& user, const std::vector<std::string>& sources,
              const std::string& destination, CFileSystem& fileSystem = CFileSystem::system());
void moveFile(COperationUser& user, const std::vector<std::string>& sources,
              const std::string& destination, CFileSystem& fileSystem = CFileSystem::system());

// Renames one entry, asking "Overwrite <name>?" with "Yes" and "No" first
// when the new name is taken by an entry that is not a folder. A new name
// that would take the entry out of its folder or into another is refused
// with a box "Cannot rename to "<name>":" and the reason: ".", "..", a name
// with "/", a name made only of blanks, the name of an existing folder (or
// of a link to one). On FAT a name the card refuses or changes is refused
// with a message, and a rename that changes only the case goes through a
// temporary name without a question.
void renameFile(COperationUser& user, const std::string& oldPath, const std::string& newPath,
                CFileSystem& fileSystem = CFileSystem::system());

// Deletes each path with everything below it.
void removeFile(COperationUser& user, const std::vector<std::string>& paths,
                CFileSystem& fileSystem = CFileSystem::system());

// Creates the directory and any missing parents; a name made only of
// blanks is refused with a box; on FAT a name the card refuses or changes,
// or one taken by an entry that differs only in case, is refused with a
// message.
void makeDirectory(COperationUser& user, const std::string& path,
                   CFileSystem& fileSystem = CFileSystem::system());

// Shows the disk space taken by the paths ("Disk used:" box), measured
// with du; nothing is shown when the measuring was stopped.
void diskUsed(COperationUser& user, const std::vector<std::string>& paths);

// Shows the size, use and free space of the memory card, or that there is
// none.
void diskInfo(COperationUser& user);

// The checks of a copy (move false) or move of a selection into the
// destination folder, made before any command runs, with their messages:
// an entry whose target is the entry itself (the destination is its own
// folder) and folders that would land inside themselves are refused; on
// FAT, entries the card cannot hold are listed in one question ("Skip them"
// or "Cancel"); when the rest does not fit in the free space, nothing goes
// (the box says so, and that new files are written beside the ones they
// replace when some replace others). approved
// receives the sources that may go, in their order; false when none may go.
// bytes and entries receive their totals as the checks measured them, for
// COperation::setSourceTotals, or stay empty when some were not measured.
bool approveTransfer(COperationUser& user, const std::vector<std::string>& selection,
                     const std::string& destination, const bool move,
                     std::vector<std::string>& approved, std::vector<File_utils::T_SIZE>& bytes,
                     std::vector<File_utils::T_SIZE>& entries,
                     CFileSystem& fileSystem = CFileSystem::system());

// Renames oldPath to newPath through the temporary name, for a rename that
// only changes case; when the second step fails the entry gets its old name
// back. Each step shows its failure. True when the entry has the new name.
bool renameThrough(COperationUser& user, const std::string& oldPath, const std::string& temporary,
                   const std::string& newPath, CFileSystem& fileSystem = CFileSystem::system());

// Runs the operation to its end with the user: the overwrite questions, the
// progress, and the "Error:" box when an item failed.
void run(COperationUser& user, COperation& operation);

// The lines of the "Error:" box of a finished operation; empty when
// nothing failed (a stopped operation is no failure).
std::vector<std::string> errorReport(const COperation& operation);
} // namespace Operation_utils

#endif
