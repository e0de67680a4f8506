#include "File_utils.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CDialog.h"
#include "Check_utils.h"
#include "SDL_utils.h"

void File_utils::formatSize(std::string& size)
{
    // Positions come from the length before any insertion; inserting at the
    // larger ones first keeps the smaller ones valid.
    for (long i = static_cast<long>(size.size()) - 3; i > 0; i -= 3)
        size.insert(static_cast<std::string::size_type>(i), ",");
}

File_utils::T_SIZE File_utils::getFileSize(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        std::cerr << "File_utils::getFileSize: Error stat " << path << std::endl;
        return 0;
    }
    return static_cast<T_SIZE>(info.st_size);
}

std::string File_utils::shellEscape(const std::string& text)
{
    // The backslash comes first, so that backslashes added for the other
    // characters are not escaped again. The tab separates words like the
    // space does, so it is escaped as well.
    static const char kSpecial[] = "\\`$();|{}&'\"*?<>[]!^~-#\r \t";
    std::string result(text);
    for (const char* c = kSpecial; *c != '\0'; ++c)
    {
        const std::string search(1, *c);
        replaceAll(result, search, "\\" + search);
    }
    // A backslash before a line feed would be taken as a line continuation
    // and deleted; a line feed inside single quotes stays a line feed.
    replaceAll(result, "\n", "'\n'");
    return result;
}

void File_utils::replaceAll(std::string& text, const std::string& search,
                            const std::string& replacement)
{
    if (search.empty())
        return;
    std::string::size_type pos = text.find(search);
    while (pos != std::string::npos)
    {
        text.replace(pos, search.size(), replacement);
        pos = text.find(search, pos + replacement.size());
    }
}

bool File_utils::pathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string File_utils::baseName(const std::string& path)
{
    const std::string::size_type pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string File_utils::parentPath(const std::string& path)
{
    const std::string::size_type pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(0, pos);
}

namespace
{
// Target of /proc/self/exe, cut at 255 bytes; empty when it cannot be read.
std::string ownProgramPath()
{
    char buffer[255];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    return length > 0 ? std::string(buffer, static_cast<std::string::size_type>(length))
                      : std::string();
}
} // namespace

std::string File_utils::ownProgramName()
{
    return baseName(ownProgramPath());
}

std::string File_utils::ownProgramDirectory()
{
    return parentPath(ownProgramPath());
}

namespace
{
// The storage whose state the disk-information box shows.
const char kDevice[] = "/dev/mmcblk0p1";

// Runs a command line through the shell and waits for it. A failing command
// goes unnoticed: it writes its own error, and the caller re-reads the
// directories whatever happened.
void runCommand(const std::string& command)
{
    const int status = system(command.c_str());
    static_cast<void>(status);
}

// True when both paths name one entry (links not followed), as two names
// that differ only in case do on FAT.
bool sameEntry(const std::string& a, const std::string& b)
{
    struct stat infoA;
    struct stat infoB;
    return a != b && lstat(a.c_str(), &infoA) == 0 && lstat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// A name that no entry of the folder has, valid on every file system.
std::string temporaryName(const std::string& folder)
{
    for (unsigned int n = 0;; ++n)
    {
        std::ostringstream name;
        name << ".rename-" << getpid() << "-" << n;
        const std::string path = File_utils::targetPath(folder, name.str());
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            return path;
    }
}

// The size in bytes with grouped digits, as the panels show sizes.
std::string groupedSize(const File_utils::T_SIZE size)
{
    std::ostringstream digits;
    digits << size;
    std::string text = digits.str();
    File_utils::formatSize(text);
    return text;
}

// The first few names of a list, then how many more there are.
void addNames(std::vector<std::string>& labels, const std::vector<std::string>& names)
{
    const std::size_t kShown = 3;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        labels.push_back(names[i]);
    if (names.size() > kShown)
    {
        std::ostringstream more;
        more << "and " << names.size() - kShown << " more";
        labels.push_back(more.str());
    }
}

// Asks "Overwrite <name>?" in a centred question box with the given options;
// returns the 1-based option chosen, or -1 when the box is cancelled.
int askOverwrite(const std::string& name, const std::vector<std::string>& options)
{
    CDialog dialog("Question:", 0, 0);
    dialog.addLabel("Overwrite " + name + "?");
    for (std::vector<std::string>::const_iterator it = options.begin(); it != options.end(); ++it)
        dialog.addOption(*it);
    dialog.init();
    return dialog.execute();
}

// Copy and move: one command per source, "<command> source destination".
// While the ask flag holds, a source whose name already exists in the
// destination raises the overwrite question; "Yes to all" stops the tests,
// "No" skips the source, "Cancel" (or cancelling the box) skips it and ends
// the loop. Sources handled before a "Cancel" stay done.
void transfer(const std::string& command, const std::vector<std::string>& selection,
              const std::string& destination, const bool move)
{
    std::vector<std::string> sources;
    if (!File_utils::approveTransfer(selection, destination, move, sources))
        return;
    static const char* const kOptions[] = {"Yes", "Yes to all", "No", "Cancel"};
    const std::vector<std::string> options(kOptions, kOptions + 4);
    bool ask = true;
    for (std::vector<std::string>::const_iterator it = sources.begin(); it != sources.end(); ++it)
    {
        bool goOn = true;
        bool skip = false;
        if (ask)
        {
            const std::string name = File_utils::baseName(*it);
            if (File_utils::pathExists(File_utils::targetPath(destination, name)))
            {
                switch (askOverwrite(name, options))
                {
                case 1:
                    break;
                case 2:
                    ask = false;
                    break;
                case 3:
                    skip = true;
                    break;
                default:
                    skip = true;
                    goOn = false;
                    break;
                }
            }
        }
        if (!skip)
        {
            std::vector<std::string> operands;
            operands.push_back(*it);
            operands.push_back(destination);
            runCommand(File_utils::commandLine(command, operands));
        }
        if (!goOn)
            break;
    }
}

// Builds and runs a centred message box: title, labels, one "OK" option.
void showMessage(const std::string& title, const std::vector<std::string>& labels)
{
    CDialog dialog(title, 0, 0);
    for (std::vector<std::string>::const_iterator it = labels.begin(); it != labels.end(); ++it)
        dialog.addLabel(*it);
    dialog.addOption("OK");
    dialog.init();
    dialog.execute();
}

// The word at the 0-based index, or an empty text when the line is shorter.
std::string wordAt(const std::vector<std::string>& words, const std::size_t index)
{
    return index < words.size() ? words[index] : std::string();
}
} // namespace

std::string File_utils::commandLine(const std::string& command,
                                    const std::vector<std::string>& paths)
{
    std::string line(command);
    for (std::vector<std::string>::const_iterator it = paths.begin(); it != paths.end(); ++it)
        line += " " + shellEscape(*it);
    return line;
}

std::string File_utils::targetPath(const std::string& destination, const std::string& name)
{
    if (!destination.empty() && destination[destination.size() - 1] == '/')
        return destination + name;
    return destination + "/" + name;
}

std::vector<std::string> File_utils::intoItselfLabels(const std::vector<std::string>& names,
                                                      const bool move)
{
    std::vector<std::string> labels;
    labels.push_back(move ? "Cannot move a folder into itself:"
                          : "Cannot copy a folder into itself:");
    addNames(labels, names);
    return labels;
}

std::vector<std::string> File_utils::findingsLabels(const std::vector<std::string>& names)
{
    std::ostringstream count;
    count << names.size() << (names.size() == 1 ? " entry" : " entries")
          << " can't go on the card:";
    std::vector<std::string> labels;
    labels.push_back(count.str());
    addNames(labels, names);
    return labels;
}

std::vector<std::string> File_utils::spaceLabels(const T_SIZE needed, const T_SIZE free)
{
    std::vector<std::string> labels;
    labels.push_back("Not enough space:");
    labels.push_back("Needed: " + groupedSize(needed));
    labels.push_back("Free: " + groupedSize(free));
    return labels;
}

std::vector<std::string> File_utils::nameLabels(const std::string& name)
{
    std::vector<std::string> labels;
    labels.push_back("Not allowed on the card:");
    labels.push_back(name);
    labels.push_back(Check_utils::fatName(name) == Check_utils::T_NAME_CHANGED
                         ? "The card drops a final dot."
                         : "No \" * : < > ? \\ | or final space.");
    return labels;
}

std::vector<std::string> File_utils::takenLabels(const std::string& name, const std::string& taken)
{
    std::vector<std::string> labels;
    labels.push_back("Not allowed on the card:");
    labels.push_back(name);
    labels.push_back("The card has it as " + taken + ".");
    return labels;
}

std::string File_utils::caseRenameLine(const std::string& oldPath, const std::string& newPath,
                                       const std::string& temporary)
{
    // Should the second step fail, the entry gets its old name back.
    std::vector<std::string> first;
    first.push_back(oldPath);
    first.push_back(temporary);
    std::vector<std::string> second;
    second.push_back(temporary);
    second.push_back(newPath);
    std::vector<std::string> back;
    back.push_back(temporary);
    back.push_back(oldPath);
    return commandLine("\\mv", first) + " && { " + commandLine("\\mv", second) + " || { " +
           commandLine("\\mv", back) + "; false; }; }";
}

bool File_utils::approveTransfer(const std::vector<std::string>& selection,
                                 const std::string& destination, const bool move,
                                 std::vector<std::string>& approved)
{
    approved.clear();
    const Check_utils::T_TRANSFER check = Check_utils::checkTransfer(selection, destination, move);
    std::vector<std::string> intoItself;
    std::vector<std::string> findings;
    for (std::vector<Check_utils::T_ITEM>::const_iterator item = check.items.begin();
         item != check.items.end(); ++item)
    {
        if (item->intoItself)
            intoItself.push_back(baseName(item->source));
        for (std::vector<Check_utils::T_FINDING>::const_iterator it = item->findings.begin();
             it != item->findings.end(); ++it)
            findings.push_back(it->name + " (" + Check_utils::problemText(it->problem) + ")");
    }
    // Refused folders are told about; the rest goes on.
    if (!intoItself.empty())
        showMessage("Error:", intoItselfLabels(intoItself, move));
    if (!findings.empty())
    {
        CDialog question("Question:", 0, 0);
        const std::vector<std::string> labels = findingsLabels(findings);
        for (std::vector<std::string>::const_iterator it = labels.begin(); it != labels.end(); ++it)
            question.addLabel(*it);
        question.addOption("Skip them");
        question.addOption("Cancel");
        question.init();
        if (question.execute() != 1)
            return false;
    }
    T_SIZE needed = 0;
    for (std::vector<Check_utils::T_ITEM>::const_iterator item = check.items.begin();
         item != check.items.end(); ++item)
    {
        if (item->intoItself || !item->findings.empty())
            continue;
        approved.push_back(item->source);
        needed += item->needed;
    }
    if (check.destination.valid && needed > check.destination.freeBytes)
    {
        showMessage("Error:", spaceLabels(needed, check.destination.freeBytes));
        approved.clear();
    }
    return !approved.empty();
}

void File_utils::copyFile(const std::vector<std::string>& sources, const std::string& destination)
{
    transfer("\\cp -r", sources, destination, false);
}

void File_utils::moveFile(const std::vector<std::string>& sources, const std::string& destination)
{
    transfer("\\mv", sources, destination, true);
}

void File_utils::renameFile(const std::string& oldPath, const std::string& newPath)
{
    const std::string newName = baseName(newPath);
    const std::string folder = parentPath(newPath).empty() ? "/" : parentPath(newPath);
    const Check_utils::T_FS fs = Check_utils::fileSystemOf(folder);
    if (fs.fat && Check_utils::fatName(newName) != Check_utils::T_NAME_KEPT)
    {
        showMessage("Error:", nameLabels(newName));
        return;
    }
    std::vector<std::string> operands;
    operands.push_back(oldPath);
    operands.push_back(newPath);
    if (parentPath(oldPath) == parentPath(newPath) &&
        Check_utils::foldCase(baseName(oldPath)) == Check_utils::foldCase(newName) &&
        sameEntry(oldPath, newPath))
    {
        // Only the case changes, on a file system that ignores case: the new
        // name finds the entry itself. A direct rename does nothing there, so
        // the entry goes through a free name of the same folder.
        runCommand(caseRenameLine(oldPath, newPath, temporaryName(folder)));
        return;
    }
    if (pathExists(newPath))
    {
        static const char* const kOptions[] = {"Yes", "No"};
        const std::vector<std::string> options(kOptions, kOptions + 2);
        // Only "Yes" goes on: "No" and a cancelled box leave everything as is.
        if (askOverwrite(newName, options) != 1)
            return;
        // mv puts the entry into an existing folder: an entry of the same
        // name in there is replaced only after a question of its own.
        struct stat info;
        if (stat(newPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            const std::string inner = Check_utils::findFolded(newPath, baseName(oldPath));
            if (!inner.empty() && askOverwrite(inner, options) != 1)
                return;
        }
    }
    runCommand(commandLine("\\mv", operands));
}

void File_utils::removeFile(const std::vector<std::string>& paths)
{
    for (std::vector<std::string>::const_iterator it = paths.begin(); it != paths.end(); ++it)
        runCommand(commandLine("\\rm -rf", std::vector<std::string>(1, *it)));
}

void File_utils::makeDirectory(const std::string& path)
{
    // The folders that mkdir -p would create, below the nearest one that
    // exists; the card's rules apply to their names.
    std::vector<std::string> created;
    std::string existing = path;
    while (!existing.empty() && !pathExists(existing))
    {
        created.push_back(baseName(existing));
        existing = parentPath(existing);
    }
    const Check_utils::T_FS fs = Check_utils::fileSystemOf(existing.empty() ? "/" : existing);
    if (fs.fat)
    {
        for (std::vector<std::string>::const_iterator it = created.begin(); it != created.end();
             ++it)
        {
            if (!it->empty() && Check_utils::fatName(*it) != Check_utils::T_NAME_KEPT)
            {
                showMessage("Error:", nameLabels(*it));
                return;
            }
        }
        // The name is taken by an entry that differs only in case: mkdir -p
        // would quietly do nothing.
        const std::string name = baseName(path);
        if (created.empty() && !name.empty())
        {
            const std::string taken = Check_utils::findFolded(parentPath(path), name);
            if (!taken.empty() && taken != name)
            {
                showMessage("Error:", takenLabels(name, taken));
                return;
            }
        }
    }
    runCommand(commandLine("\\mkdir -p", std::vector<std::string>(1, path)));
}

void File_utils::executeFile(const std::string& path)
{
    // The shell reads the name, so it is escaped; "./" keeps a name that
    // starts with "-" from being read as an option and makes the shell look
    // in the working directory only.
    const std::string command = "./" + shellEscape(baseName(path));
    // A file directly under the root has an empty parent text.
    std::string directory = parentPath(path);
    if (directory.empty())
        directory = "/";
    if (chdir(directory.c_str()) != 0)
    {
        // Ignored: the shell then looks in the current working directory.
    }
    SDL_utils::hastalavista();
    execlp("/bin/sh", "/bin/sh", "-c", command.c_str(), static_cast<char*>(NULL));

    // The shell could not be started: start this program afresh in its place.
    // No shell reads this name, so it is not escaped.
    std::cerr << "Error executing file " << path << std::endl;
    const std::string self = "./" + ownProgramName();
    std::string ownDirectory = ownProgramDirectory();
    if (ownDirectory.empty())
        ownDirectory = "/";
    if (chdir(ownDirectory.c_str()) != 0)
    {
        // Ignored, as above.
    }
    execlp(self.c_str(), self.c_str(), static_cast<char*>(NULL));
}

std::vector<std::string> File_utils::splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

std::string File_utils::readLastLine(FILE* stream)
{
    // fgets leaves the buffer as it was when it meets the end at once, so
    // the buffer ends up holding the last line read.
    char buffer[256];
    buffer[0] = '\0';
    while (fgets(buffer, sizeof(buffer), stream) != NULL)
    {
    }
    return buffer;
}

bool File_utils::findLine(FILE* stream, const std::string& text, std::string& line)
{
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), stream) != NULL)
    {
        if (strstr(buffer, text.c_str()) != NULL)
        {
            line = buffer;
            return true;
        }
    }
    return false;
}

std::vector<std::string> File_utils::diskUsedLabels(const std::size_t nbPaths,
                                                    const std::string& lastLine)
{
    std::ostringstream count;
    count << nbPaths << " items selected";
    std::vector<std::string> labels;
    labels.push_back(count.str());
    labels.push_back("Disk used: " + wordAt(splitWords(lastLine), 0));
    return labels;
}

std::vector<std::string> File_utils::diskInfoLabels(const std::string& line)
{
    // Columns of "df -h": device, size, used, available, use%, mount point.
    const std::vector<std::string> words = splitWords(line);
    std::vector<std::string> labels;
    labels.push_back("Size: " + wordAt(words, 1));
    labels.push_back("Used: " + wordAt(words, 2) + " (" + wordAt(words, 4) + ")");
    labels.push_back("Available: " + wordAt(words, 3));
    return labels;
}

void File_utils::diskUsed(const std::vector<std::string>& paths)
{
    SDL_utils::pleaseWait();
    // du prints a line per path and then the total line; the total is the
    // first word of the last line.
    FILE* pipe = popen(commandLine("du -csh", paths).c_str(), "r");
    if (pipe == NULL)
    {
        std::cerr << "File_utils::diskUsed: Error popen" << std::endl;
        return;
    }
    const std::string lastLine = readLastLine(pipe);
    pclose(pipe);
    showMessage("Disk used:", diskUsedLabels(paths.size(), lastLine));
}

void File_utils::diskInfo()
{
    FILE* pipe = popen("df -h", "r");
    if (pipe == NULL)
    {
        std::cerr << "File_utils::diskInfo: Error popen" << std::endl;
        return;
    }
    std::string line;
    const bool found = findLine(pipe, kDevice, line);
    pclose(pipe);
    if (!found)
    {
        std::cerr << "File_utils::diskInfo: Unable to find " << kDevice << std::endl;
        return;
    }
    showMessage("Disk information:", diskInfoLabels(line));
}
