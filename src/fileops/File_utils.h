#ifndef FILE_UTILS_H
#define FILE_UTILS_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// File operations. Everything that changes the file system is done by
// composing shell command lines, every path in them escaped so that the
// shell takes it as one literal word.

namespace File_utils
{
// Sizes are 64 bits wide everywhere, also on the device's 32-bit system.
typedef unsigned long long T_SIZE;

// Groups the decimal digits of a size in threes from the right with ",".
void formatSize(std::string& size);
// The value in decimal digits grouped that way, as the panels show sizes.
std::string grouped(const T_SIZE value);

// A size in bytes as "du -h" writes it: below 1024 the plain number, else
// the number of the largest unit that keeps it below 1024, rounded up, with
// one decimal below 10.
std::string humanSize(const T_SIZE bytes);

// Size in bytes of the file (links followed); 0 when it cannot be read.
T_SIZE getFileSize(const std::string& path);

// The text with every character that the shell treats specially made
// literal, so that it reaches a command as exactly one word.
std::string shellEscape(const std::string& text);

// Replaces every occurrence of search by replacement; the search goes on
// after each inserted replacement.
void replaceAll(std::string& text, const std::string& search, const std::string& replacement);

// True when stat succeeds on the path (links followed).
bool pathExists(const std::string& path);

// True when there is an entry of that name (lstat: a link counts as itself,
// a dangling one too).
bool entryExists(const std::string& path);

// The text after the last "/", and the text before it.
std::string baseName(const std::string& path);
std::string parentPath(const std::string& path);

// The file name of the running program and the directory that holds it.
std::string ownProgramName();
std::string ownProgramDirectory();

// Copy, move, rename, delete, make directory and disk used run as
// COperation, shown to the user by Operation_utils.

// Replaces the process by the shell running the file from its own directory.
// shutDown is called just before, to release the screen and what the program
// holds. Returns only when neither the file nor a restart of the program
// could start.
void executeFile(const std::string& path, const std::function<void()>& shutDown);

// Why the shell could not start the file, found before anything is shut
// down: "Permission denied" for a file without execute permission, the
// missing interpreter of a script, "Exec format error" for a program built
// for another processor, or why the file cannot be looked at. Empty when
// the file can be run.
std::string executeProblem(const std::string& path);

// The storage whose state "Disk info" shows.
extern const char kCardDevice[];

// The box of "Disk info", read from "df -h": "Disk information:" with the
// size, use and free space of the memory card, or "Error:" saying that no
// memory card was found. False when df could not be started: nothing is to
// be shown then. Failures are also written on the standard error stream.
bool diskInfo(std::string& title, std::vector<std::string>& lines);

// Pieces of the operations above, kept apart so that their texts can be
// checked on their own.

// The command followed, for each path, by a blank and the escaped path.
std::string commandLine(const std::string& command, const std::vector<std::string>& paths);

// One entry of a folder: its name, and whether it is a folder (links not
// followed).
struct T_FOLDER_ENTRY
{
    std::string name;
    bool isDir;
};
// The entries of the folder in one go, as CFolderReader reads them. False
// when the folder could not be opened or not be read to its end; entries
// then holds what was read.
bool readFolder(const std::string& folder, std::vector<T_FOLDER_ENTRY>& entries);

// Where an entry of the given name lands in the destination directory,
// without doubling a trailing "/" of the destination.
std::string targetPath(const std::string& destination, const std::string& name);

// The words of a line, split at runs of whitespace.
std::vector<std::string> splitWords(const std::string& line);

// The last line of the stream, read to its end in pieces of at most 255
// bytes (so the last piece of an overlong line); empty for an empty stream.
std::string readLastLine(FILE* stream);

// Reads lines (pieces of at most 255 bytes) up to the first one that holds
// the text, and stops there; false when the stream ends first.
bool findLine(FILE* stream, const std::string& text, std::string& line);

// Labels of the disk-usage box: the number of paths and the total, the first
// word of du's last line (empty when it has none).
std::vector<std::string> diskUsedLabels(const std::size_t nbPaths, const std::string& lastLine);

// Labels of the disk-information box from the device's line of "df -h":
// size, use with percentage, and free space; a missing word stays empty.
std::vector<std::string> diskInfoLabels(const std::string& line);
} // namespace File_utils

#endif
