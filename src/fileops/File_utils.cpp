#include "File_utils.h"

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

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
