/*
 * Loads and stores key=value settings in a file in the settings folder. That folder is the one
 * given through setFolder, or else the folder of the running program's file, found through
 * /proc/self/exe. The constructor reads the start of the file and parses it into a sorted map, and
 * get and set work on that map only. save writes the whole map to a synced temporary file, renames
 * it over the old file, then syncs the folder. Each save failure is printed with the system's
 * error text and returned as false.
 */
#include "CSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

const char CSettings::kFileName[] = "commander.cfg";

namespace
{
// Larger files are not settings of this program: only their start is read.
const std::size_t kMaxRead = 64 * 1024;

std::string& folderGiven()
{
    static std::string s_folder;
    return s_folder;
}

// The folder of the running program's file; empty when it cannot be told.
std::string programFolder()
{
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    const std::string file(path, static_cast<std::size_t>(length));
    const std::string::size_type slash = file.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // A program at the root, as "/prog", gives "/" rather than an empty folder.
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string fileIn(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash: "/" with "a.cfg" gives "/a.cfg", while "/opt" gives "/opt/a.cfg".
    return (folder == "/" ? folder : folder + "/") + name;
}

bool isKeyChar(const char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

std::string trimmed(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    // "  key \r" gives "key"; dropping '\r' lets lines ending in "\r\n" parse too.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Writes all of the text; false with errno set when it cannot.
bool writeAll(const int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A write cut short by a signal before any byte is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool report(const std::string& what, const std::string& path)
{
    std::cerr << "CSettings::save: " << what << " " << path << ": " << strerror(errno) << std::endl;
    return false;
}
} // namespace

void CSettings::setFolder(const std::string& folder)
{
    folderGiven() = folder;
}

std::string CSettings::getFolder()
{
    return folderGiven().empty() ? programFolder() : folderGiven();
}

CSettings::CSettings()
{
    const std::string folder = getFolder();
    if (folder.empty())
        return;
    const int fd = open(fileIn(folder, kFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string text;
    char buffer[4096];
    // Reading stops once kMaxRead bytes are held, so the last block can take the text up to 4095
    // bytes past that.
    while (text.size() < kMaxRead)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    parse(text);
}

void CSettings::parse(const std::string& text)
{
    std::string::size_type start = 0;
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // After the last line this leaves start past the text, ending the loop, so a trailing
        // newline adds no empty line.
        start = end + 1;
        const std::string::size_type equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        // Keys with characters other than letters, digits, '_', '.' or '-' are skipped, and a
        // repeated key keeps its last value.
        bool valid = !key.empty();
        for (std::string::size_type i = 0; i < key.size() && valid; ++i)
            valid = isKeyChar(key[i]);
        if (valid)
            m_values[key] = trimmed(line.substr(equals + 1));
    }
}

std::string CSettings::get(const std::string& key) const
{
    const std::map<std::string, std::string>::const_iterator it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

void CSettings::set(const std::string& key, const std::string& value)
{
    m_values[key] = value;
}

bool CSettings::save() const
{
    const std::string folder = getFolder();
    if (folder.empty())
    {
        errno = ENOENT;
        return report("no folder for", kFileName);
    }
    std::string text;
    for (std::map<std::string, std::string>::const_iterator it = m_values.begin();
         it != m_values.end(); ++it)
        text += it->first + "=" + it->second + "\n";

    const std::string path = fileIn(folder, kFileName);
    std::string temporary = fileIn(folder, std::string(".") + kFileName + ".XXXXXX");
    // mkstemp replaces the XXXXXX in the buffer itself, hence the writable string; the leading dot
    // keeps the temporary file hidden from plain listings.
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return report("cannot create a file in", folder);
    bool written = fchmod(fd, 0644) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    // errno is saved before close can change it, so the error reported is the first failure.
    int error = errno;
    if (close(fd) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        unlink(temporary.c_str());
        errno = error;
        return report("cannot write", temporary);
    }
    // rename within one folder swaps the name in one step, so readers see either the old file or
    // the new one.
    if (rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int renameError = errno;
        unlink(temporary.c_str());
        errno = renameError;
        return report("cannot replace", path);
    }
    // The new name itself is on the device only once the folder is.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0)
    {
        if (dir >= 0)
            close(dir);
        return report("cannot write the folder", folder);
    }
    close(dir);
    return true;
}
