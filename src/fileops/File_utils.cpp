#include "File_utils.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CFolderReader.h"

void File_utils::formatSize(std::string& size)
{
    // Positions come from the length before any insertion; inserting at the
    // larger ones first keeps the smaller ones valid.
    for (long i = static_cast<long>(size.size()) - 3; i > 0; i -= 3)
        size.insert(static_cast<std::string::size_type>(i), ",");
}

std::string File_utils::grouped(const T_SIZE value)
{
    std::ostringstream digits;
    digits << value;
    std::string text = digits.str();
    formatSize(text);
    return text;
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
    // An empty text would vanish from the command line.
    if (result.empty())
        return "''";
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

bool File_utils::entryExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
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

const char File_utils::kCardDevice[] = "/dev/mmcblk0p1";

namespace
{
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

bool File_utils::readFolder(const std::string& folder, std::vector<T_FOLDER_ENTRY>& entries)
{
    entries.clear();
    CFolderReader reader(folder);
    CFolderReader::T_ENTRY read;
    while (reader.next(read))
    {
        const T_FOLDER_ENTRY entry = {read.name, read.kind == CFolderReader::T_KIND_DIR};
        entries.push_back(entry);
    }
    return !reader.failed();
}

std::string File_utils::targetPath(const std::string& destination, const std::string& name)
{
    if (!destination.empty() && destination[destination.size() - 1] == '/')
        return destination + name;
    return destination + "/" + name;
}

namespace
{
// The first bytes of a file; fewer when it is shorter or cannot be read.
std::string fileHead(const std::string& path, const std::size_t size)
{
    std::string head;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return head;
    head.resize(size);
    head.resize(fread(&head[0], 1, size, file));
    fclose(file);
    return head;
}

// An ELF header's identity: class, byte order and machine (bytes 4, 5, 18
// and 19); empty when the bytes are no ELF header.
std::string elfIdentity(const std::string& head)
{
    if (head.size() < 20 || head.compare(0, 4, "\177ELF") != 0)
        return std::string();
    return head.substr(4, 2) + head.substr(18, 2);
}

// The interpreter named on a script's "#!" line; empty for any other file.
std::string interpreterOf(const std::string& head)
{
    if (head.compare(0, 2, "#!") != 0)
        return std::string();
    const std::string line = head.substr(2, head.find('\n') - 2);
    const std::vector<std::string> words = File_utils::splitWords(line);
    return words.empty() ? std::string() : words.front();
}
} // namespace

std::string File_utils::executeProblem(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "Not a regular file";
    if (access(path.c_str(), X_OK) != 0)
        return strerror(errno);
    // The head holds at least the "#!" line of any usual script.
    const std::string head = fileHead(path, 256);
    const std::string interpreter = interpreterOf(head);
    if (!interpreter.empty() && access(interpreter.c_str(), X_OK) != 0)
        return interpreter + ": " + strerror(errno);
    // A program for another processor: the kernel refuses it, and the shell
    // would then read the machine code as commands.
    const std::string identity = elfIdentity(head);
    const std::string own = elfIdentity(fileHead("/proc/self/exe", 20));
    if (!identity.empty() && !own.empty() && identity != own)
        return strerror(ENOEXEC);
    return std::string();
}

void File_utils::executeFile(const std::string& path, const std::function<void()>& shutDown)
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
    if (shutDown)
        shutDown();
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

bool File_utils::diskInfo(std::string& title, std::vector<std::string>& lines)
{
    FILE* pipe = popen("df -h", "r");
    if (pipe == NULL)
    {
        std::cerr << "File_utils::diskInfo: Error popen" << std::endl;
        return false;
    }
    std::string line;
    const bool found = findLine(pipe, kCardDevice, line);
    pclose(pipe);
    if (!found)
    {
        // The card is missing or not mounted: the user is told, not left
        // with nothing on the screen.
        std::cerr << "File_utils::diskInfo: Unable to find " << kCardDevice << std::endl;
        title = "Error:";
        lines.assign(1, "No memory card was found.");
        return true;
    }
    title = "Disk information:";
    lines = diskInfoLabels(line);
    return true;
}

std::string File_utils::humanSize(const T_SIZE bytes)
{
    static const char kUnits[] = "KMGTPE";
    if (bytes < 1024)
    {
        std::ostringstream plain;
        plain << bytes;
        return plain.str();
    }
    // Tenths of the unit, rounded up.
    double value = static_cast<double>(bytes);
    int unit = -1;
    while (value >= 1024 && unit < 5)
    {
        value /= 1024;
        ++unit;
    }
    std::ostringstream text;
    long long tenths = static_cast<long long>(value * 10);
    if (static_cast<double>(tenths) < value * 10)
        ++tenths;
    if (tenths < 100)
    {
        text << tenths / 10 << "." << tenths % 10 << kUnits[unit];
        return text.str();
    }
    long long whole = static_cast<long long>(value);
    if (static_cast<double>(whole) < value)
        ++whole;
    if (whole >= 1024 && unit < 5)
    {
        text << "1.0" << kUnits[unit + 1];
        return text.str();
    }
    text << whole << kUnits[unit];
    return text.str();
}
