#ifndef ARCHIVE_UTILS_H
#define ARCHIVE_UTILS_H

#include <string>
#include <vector>

#include "Check_utils.h"
#include "File_utils.h"

// Archives that the file menu extracts (.zip with unzip; .tar, .tar.gz,
// .tgz, .tar.bz2, .tar.xz with tar): which tool and which command lines,
// and what their listings say. The listings of GNU's and BusyBox's unzip and
// tar are read alike; every path in a command line is absolute and escaped
// by File_utils::shellEscape.
namespace Archive_utils
{
enum T_FORMAT
{
    T_FORMAT_NONE = 0,
    T_FORMAT_ZIP,
    T_FORMAT_TAR,
    T_FORMAT_TAR_GZ,
    T_FORMAT_TAR_BZ2,
    T_FORMAT_TAR_XZ
};

// The format by the end of the name, letters in any case.
T_FORMAT formatOf(const std::string& name);

// "unzip" or "tar".
std::string toolOf(const T_FORMAT format);

// The listing: "\unzip -l ARCHIVE", "\tar -tv[zjJ]f ARCHIVE".
std::string listLine(const T_FORMAT format, const std::string& archive);
// Extraction into a folder: "\unzip -o -q ARCHIVE -d FOLDER",
// "\tar --no-same-permissions -x[zjJ]of ARCHIVE -C FOLDER". Run as root,
// tar would restore the owners and modes of the archive; a FAT card refuses
// owners and set-user-ID modes it cannot hold ("Operation not permitted"),
// and GNU tar then fails the whole extraction. o and
// --no-same-permissions, which GNU's and BusyBox's tar both take, keep them
// from trying (Info-ZIP's unzip restores owners only with -X, and never a
// set-user-ID mode without -K).
std::string extractLine(const T_FORMAT format, const std::string& archive,
                        const std::string& folder);

// One entry of a listing.
struct T_ENTRY
{
    // As listed, and as a path below the folder it goes into: no leading
    // "/", no "." or empty parts, no final "/".
    std::string listed;
    std::string path;
    bool absolute;
    File_utils::T_SIZE size;
    bool isDir;
    // A symbolic or hard link; a hard link names another entry.
    bool isLink;
    bool isHardLink;
    std::string linkTarget;
    // A device, a pipe or a socket.
    bool isSpecial;
};

struct T_LISTING
{
    std::vector<T_ENTRY> entries;
    // The tool may show a byte it cannot print as "?" (BusyBox's unzip).
    bool masked;
    // Bytes of the files.
    File_utils::T_SIZE total;
};

// Reads the standard output of listLine; false when a line is not
// understood.
bool parseListing(const T_FORMAT format, const std::string& output, T_LISTING& listing);

// Why the listing may not be extracted (an entry that would land outside
// the folder or be written through a link, a special file), with the
// entry as listed; empty when it may.
std::string unsafeEntry(const T_LISTING& listing, std::string& entry);

// The first parts of the paths, each once, in their order.
std::vector<std::string> topNames(const T_LISTING& listing);

// True when the listed name may be the existing name: equal, or, in a
// masked listing, equal but where the listing has "?".
bool mayBe(const std::string& listed, const std::string& existing, const bool masked);

// What a FAT card cannot hold, each "path (reason)" as the copy's check
// says it: names it refuses or changes, names equal but for case in one
// folder (or to another entry of the destination, whose names are given),
// files of 4 GiB or more, links.
std::vector<std::string> fatFindings(const T_LISTING& listing,
                                     const std::vector<std::string>& destinationNames);

// Bytes the extracted entries take: every file rounded up to the block
// size, every folder (and the temporary one) one block.
File_utils::T_SIZE neededBytes(const T_LISTING& listing, const File_utils::T_SIZE blockSize);
} // namespace Archive_utils

#endif
