#ifndef FILE_UTILS_H
#define FILE_UTILS_H

#include <cstddef>
#include <cstdio>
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

// The text after the last "/", and the text before it.
std::string baseName(const std::string& path);
std::string parentPath(const std::string& path);

// The file name of the running program and the directory that holds it.
std::string ownProgramName();
std::string ownProgramDirectory();

// Copies or moves each source into the destination directory, asking before
// an existing entry is overwritten.
void copyFile(const std::vector<std::string>& sources, const std::string& destination);
void moveFile(const std::vector<std::string>& sources, const std::string& destination);

// Renames one entry, asking before an existing entry is overwritten.
void renameFile(const std::string& oldPath, const std::string& newPath);

// Deletes each path with everything below it.
void removeFile(const std::vector<std::string>& paths);

// Creates the directory and any missing parents.
void makeDirectory(const std::string& path);

// Replaces the process by the shell running the file from its own directory.
// Returns only when neither the file nor a restart of the program could start.
void executeFile(const std::string& path);

// Shows the disk space taken by the paths, measured with du.
void diskUsed(const std::vector<std::string>& paths);

// Shows the size, use and free space of the memory card, read from df.
void diskInfo();

// The checks before a copy (move false) or move of a selection into the
// destination folder, with their messages: folders that would land inside
// themselves are refused; on FAT, entries the card cannot hold are listed in
// one question ("Skip them" or "Cancel"); when the rest does not fit in the
// free space, nothing goes. approved receives the sources that may go, in
// their order; false when none may.
bool approveTransfer(const std::vector<std::string>& selection, const std::string& destination,
                     const bool move, std::vector<std::string>& approved);

// Pieces of the operations above, kept apart so that their texts can be
// checked on their own.

// The command followed, for each path, by a blank and the escaped path.
std::string commandLine(const std::string& command, const std::vector<std::string>& paths);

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

// Labels of the messages of the checks: folders refused for landing inside
// themselves; entries the card cannot hold (each "name (reason)"); the space
// needed and free; a name the card refuses or changes; a name taken on the
// card by an entry that differs only in case.
std::vector<std::string> intoItselfLabels(const std::vector<std::string>& names, const bool move);
std::vector<std::string> findingsLabels(const std::vector<std::string>& names);
std::vector<std::string> spaceLabels(const T_SIZE needed, const T_SIZE free);
std::vector<std::string> nameLabels(const std::string& name);
std::vector<std::string> takenLabels(const std::string& name, const std::string& taken);

// The command line of a rename that only changes case: through a temporary
// name in the same folder, back to the old name when the second step fails.
std::string caseRenameLine(const std::string& oldPath, const std::string& newPath,
                           const std::string& temporary);
} // namespace File_utils

#endif
