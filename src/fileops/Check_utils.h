#ifndef CHECK_UTILS_H
#define CHECK_UTILS_H

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

#include "File_utils.h"

// Looks at a copy or move before anything is written: the space it takes on
// the destination, folders that would land inside themselves, and what a FAT
// file system (the device's memory card) cannot hold. Everything here only
// reads; the file operations decide what to do with the findings.
namespace Check_utils
{
typedef File_utils::T_SIZE T_SIZE;

// What the checks need to know of the file system that holds a folder.
struct T_FS
{
    // False when the file system could not be asked; the checks then let
    // everything through.
    bool valid;
    // vfat or msdos: the card's FAT.
    bool fat;
    // Unit of allocation (the cluster on FAT) and the space still free.
    T_SIZE blockSize;
    T_SIZE freeBytes;
    // Device of the folder, to tell a move within one file system.
    dev_t device;
};

// The file system that holds the path (statfs and statvfs).
T_FS fileSystemOf(const std::string& path);

// True for the type number of statfs that Linux gives vfat and msdos.
bool isFatType(const unsigned long type);

// How FAT takes a name.
enum T_NAME
{
    T_NAME_KEPT,
    // Refused with "Invalid argument": " * : < > ? \ |, a control character,
    // a trailing space, or nothing but dots.
    T_NAME_REFUSED,
    // Stored under another name: trailing dots are dropped.
    T_NAME_CHANGED
};
T_NAME fatName(const std::string& name);

// The name as FAT compares it: ASCII letters in lower case. Two names with
// the same folded form are one name on the card.
std::string foldCase(const std::string& name);

// The size rounded up to a whole number of blocks.
T_SIZE roundUp(const T_SIZE size, const T_SIZE blockSize);

// Bytes that an entry of this name takes in its FAT folder: one 32-byte
// entry for the short name and one per 13 characters of the long name.
T_SIZE fatEntryBytes(const std::string& name);

// The largest file FAT stores: 4 GiB less one byte.
const T_SIZE kFatMaxFile = 4294967295ULL;

// True when path names the folder itself or something below it, after
// links and "." or ".." are resolved; false when either cannot be resolved.
bool isInside(const std::string& folder, const std::string& path);

// Why an entry cannot go on a FAT destination.
enum T_PROBLEM
{
    T_PROBLEM_NAME_REFUSED,
    T_PROBLEM_NAME_CHANGED,
    // Equal except for case to another entry of the selection, or to a
    // different entry already in the destination.
    T_PROBLEM_CASE,
    // 4 GiB or more.
    T_PROBLEM_TOO_BIG,
    // A symbolic link: FAT has none.
    T_PROBLEM_LINK,
    // A folder that could not be read, or not to its end (any destination).
    T_PROBLEM_UNREADABLE
};

struct T_FINDING
{
    // Path below the source's folder, as the user sees it: "a.txt" for a
    // selected file, "docs/A.TXT" for something inside a selected folder.
    std::string name;
    T_PROBLEM problem;
};

// The findings on one selected entry.
struct T_ITEM
{
    std::string source;
    // Bytes the entry will take on the destination: every file rounded up
    // to the destination's block size, every new folder at least one block;
    // nothing for a move within one file system. A file that it replaces is
    // counted as still taken, so nothing is subtracted for it.
    T_SIZE needed;
    // A folder copied or moved into itself or below itself.
    bool intoItself;
    // What the entry holds, counted as the progress of an operation counts
    // it (links not followed): the bytes of its regular files and its
    // entries, itself included. Known when measured: the check walked it
    // (a missing source counts nothing); a move within one file system, an
    // entry refused for landing inside itself and any entry when nothing is
    // known of the destination are not walked.
    bool measured;
    T_SIZE bytes;
    T_SIZE entries;
    // What FAT cannot hold in this entry (FAT destinations only), and the
    // folders in it that could not be read (any destination).
    std::vector<T_FINDING> findings;
};

// The whole selection against one destination folder.
struct T_TRANSFER
{
    T_FS destination;
    std::vector<T_ITEM> items;
};

// Names of a folder, without "." and "..", sorted; empty when it cannot be
// read. isDir tells a folder (links not followed).
typedef File_utils::T_FOLDER_ENTRY T_ENTRY;
std::vector<T_ENTRY> readFolder(const std::string& folder);

// Short word for a problem, shown after the name in the question.
std::string problemText(const T_PROBLEM problem);

// The entry of the folder whose name is equal to the name except for case
// (the name itself when it exists as it is); empty when there is none.
std::string findFolded(const std::string& folder, const std::string& name);

// Labels of the messages of the checks: folders refused for landing inside
// themselves; entries the card cannot hold, or on another destination
// folders that cannot be read (each "name (reason)"); the space needed and
// free, with grouped digits as the panels show sizes (and, when some of the
// new entries replace old ones, that the new files need their room beside the
// old ones until whole); a name the card refuses or changes; a name taken on
// the card by an entry that differs only in case; entries copied or moved
// onto themselves.
std::vector<std::string> intoItselfLabels(const std::vector<std::string>& names, const bool move);
std::vector<std::string> findingsLabels(const std::vector<std::string>& names, const bool fat);
std::vector<std::string> spaceLabels(const T_SIZE needed, const T_SIZE free,
                                     const bool replacing = false);
std::vector<std::string> nameLabels(const std::string& name);
std::vector<std::string> takenLabels(const std::string& name, const std::string& taken);
std::vector<std::string> sameLabels(const std::vector<std::string>& names);
} // namespace Check_utils

#endif
