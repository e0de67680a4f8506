#include "Check_utils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace
{
// statfs's type number of vfat and msdos (MSDOS_SUPER_MAGIC).
const unsigned long kMsdosMagic = 0x4d44;

// Names of a folder, without "." and "..", sorted; empty when it cannot be
// read. isDir tells for each whether it is a folder (links not followed).
struct T_ENTRY
{
    std::string name;
    bool isDir;
};

std::vector<T_ENTRY> readFolder(const std::string& folder)
{
    std::vector<T_ENTRY> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == NULL)
        return entries;
    for (struct dirent* entry = readdir(dir); entry != NULL; entry = readdir(dir))
    {
        const std::string name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isDir = lstat(File_utils::targetPath(folder, name).c_str(), &info) == 0 &&
                    S_ISDIR(info.st_mode);
        }
        entries.push_back({name, isDir});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const T_ENTRY& a, const T_ENTRY& b) { return a.name < b.name; });
    return entries;
}

// A folder's entries by their folded names; the first of equal ones wins.
typedef std::map<std::string, T_ENTRY> T_FOLDED;

T_FOLDED foldedEntries(const std::string& folder)
{
    T_FOLDED folded;
    const std::vector<T_ENTRY> entries = readFolder(folder);
    for (std::vector<T_ENTRY>::const_iterator it = entries.begin(); it != entries.end(); ++it)
        folded.insert(std::make_pair(Check_utils::foldCase(it->name), *it));
    return folded;
}

void addFinding(Check_utils::T_ITEM& item, const std::string& name,
                const Check_utils::T_PROBLEM problem)
{
    item.findings.push_back({name, problem});
}

// The name rules of FAT for one entry.
void checkName(Check_utils::T_ITEM& item, const std::string& name, const std::string& shown)
{
    switch (Check_utils::fatName(name))
    {
    case Check_utils::T_NAME_REFUSED:
        addFinding(item, shown, Check_utils::T_PROBLEM_NAME_REFUSED);
        break;
    case Check_utils::T_NAME_CHANGED:
        addFinding(item, shown, Check_utils::T_PROBLEM_NAME_CHANGED);
        break;
    default:
        break;
    }
}

// Adds what the entry at path (shown to the user as shown) takes on the
// destination and, on FAT, what the card cannot hold in it. merge names the
// folder of the destination that a copied folder merges into (empty when
// the folder is new there).
void walk(const std::string& path, const std::string& shown, const struct stat& info,
          const std::string& merge, const Check_utils::T_FS& fs, Check_utils::T_ITEM& item)
{
    if (S_ISLNK(info.st_mode))
    {
        // A link takes no data block where links exist; FAT has none.
        if (fs.fat)
            addFinding(item, shown, Check_utils::T_PROBLEM_LINK);
        return;
    }
    if (!S_ISDIR(info.st_mode))
    {
        const Check_utils::T_SIZE size = static_cast<Check_utils::T_SIZE>(info.st_size);
        if (fs.fat && size > Check_utils::kFatMaxFile)
            addFinding(item, shown, Check_utils::T_PROBLEM_TOO_BIG);
        item.needed += Check_utils::roundUp(size, fs.blockSize);
        if (S_ISREG(info.st_mode))
            item.bytes += size;
        return;
    }

    const std::vector<T_ENTRY> entries = readFolder(path);
    T_FOLDED existing;
    if (!merge.empty() && fs.fat)
        existing = foldedEntries(merge);
    // On FAT a folder's entries live in clusters of their own: "." and ".."
    // and one or more entries per name.
    Check_utils::T_SIZE folderBytes = 64;
    std::map<std::string, std::string> seen;
    for (std::vector<T_ENTRY>::const_iterator it = entries.begin(); it != entries.end(); ++it)
    {
        const std::string childPath = path + "/" + it->name;
        const std::string childShown = shown + "/" + it->name;
        struct stat childInfo;
        if (lstat(childPath.c_str(), &childInfo) != 0)
            continue;
        std::string childMerge;
        if (fs.fat)
        {
            folderBytes += Check_utils::fatEntryBytes(it->name);
            checkName(item, it->name, childShown);
            const std::string folded = Check_utils::foldCase(it->name);
            T_FOLDED::const_iterator there = existing.find(folded);
            if (!seen.insert(std::make_pair(folded, it->name)).second ||
                (there != existing.end() && there->second.name != it->name))
                addFinding(item, childShown, Check_utils::T_PROBLEM_CASE);
        }
        if (!merge.empty() && S_ISDIR(childInfo.st_mode))
        {
            // cp -r merges a folder into one of the same name.
            struct stat targetInfo;
            const std::string target = merge + "/" + it->name;
            if (lstat(target.c_str(), &targetInfo) == 0 && S_ISDIR(targetInfo.st_mode))
                childMerge = target;
        }
        walk(childPath, childShown, childInfo, childMerge, fs, item);
    }
    // A folder merged into an existing one takes no new folder.
    if (merge.empty())
        item.needed += fs.fat ? Check_utils::roundUp(folderBytes, fs.blockSize) : fs.blockSize;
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

} // namespace

bool Check_utils::isFatType(const unsigned long type)
{
    return type == kMsdosMagic;
}

Check_utils::T_FS Check_utils::fileSystemOf(const std::string& path)
{
    T_FS fs = {false, false, 1, 0, 0};
    struct statfs typeInfo;
    struct statvfs spaceInfo;
    struct stat info;
    if (statfs(path.c_str(), &typeInfo) != 0 || statvfs(path.c_str(), &spaceInfo) != 0 ||
        stat(path.c_str(), &info) != 0)
        return fs;
    fs.valid = true;
    fs.fat = isFatType(static_cast<unsigned long>(typeInfo.f_type));
    // Blocks are counted in fragments; on FAT a fragment is a cluster.
    fs.blockSize = spaceInfo.f_frsize > 0 ? spaceInfo.f_frsize : 1;
    fs.freeBytes = static_cast<T_SIZE>(spaceInfo.f_bavail) * fs.blockSize;
    fs.device = info.st_dev;
    return fs;
}

Check_utils::T_NAME Check_utils::fatName(const std::string& name)
{
    if (name.find_first_not_of('.') == std::string::npos)
        return T_NAME_REFUSED;
    for (std::string::const_iterator it = name.begin(); it != name.end(); ++it)
    {
        const unsigned char c = static_cast<unsigned char>(*it);
        if (c < 0x20 || std::string("\"*:<>?\\|").find(*it) != std::string::npos)
            return T_NAME_REFUSED;
    }
    const char last = name[name.size() - 1];
    if (last == ' ')
        return T_NAME_REFUSED;
    if (last == '.')
        return T_NAME_CHANGED;
    return T_NAME_KEPT;
}

std::string Check_utils::foldCase(const std::string& name)
{
    std::string folded(name);
    for (std::string::iterator it = folded.begin(); it != folded.end(); ++it)
    {
        if (*it >= 'A' && *it <= 'Z')
            *it = static_cast<char>(*it - 'A' + 'a');
    }
    return folded;
}

Check_utils::T_SIZE Check_utils::roundUp(const T_SIZE size, const T_SIZE blockSize)
{
    if (blockSize <= 1)
        return size;
    return (size + blockSize - 1) / blockSize * blockSize;
}

Check_utils::T_SIZE Check_utils::fatEntryBytes(const std::string& name)
{
    // Long names count UTF-16 units; a byte count is never smaller.
    return 32 * (1 + (name.size() + 12) / 13);
}

bool Check_utils::isInside(const std::string& folder, const std::string& path)
{
    char folderBuffer[PATH_MAX];
    char pathBuffer[PATH_MAX];
    if (realpath(folder.c_str(), folderBuffer) == NULL ||
        realpath(path.c_str(), pathBuffer) == NULL)
        return false;
    const std::string resolvedFolder(folderBuffer);
    const std::string resolvedPath(pathBuffer);
    if (resolvedPath == resolvedFolder)
        return true;
    const std::string prefix = resolvedFolder == "/" ? resolvedFolder : resolvedFolder + "/";
    return resolvedPath.compare(0, prefix.size(), prefix) == 0;
}

Check_utils::T_TRANSFER Check_utils::checkTransfer(const std::vector<std::string>& sources,
                                                   const std::string& destination, const bool move)
{
    return checkTransfer(sources, destination, move, fileSystemOf(destination));
}

Check_utils::T_TRANSFER Check_utils::checkTransfer(const std::vector<std::string>& sources,
                                                   const std::string& destination, const bool move,
                                                   const T_FS& destinationFs)
{
    T_TRANSFER result;
    result.destination = destinationFs;
    if (!destinationFs.valid)
    {
        // Nothing known of the destination: the commands report for themselves.
        for (std::vector<std::string>::const_iterator it = sources.begin(); it != sources.end();
             ++it)
            result.items.push_back({*it, 0, 0, false, false, std::vector<T_FINDING>()});
        return result;
    }
    const T_FS& fs = destinationFs;
    const T_FOLDED existing = foldedEntries(destination);
    std::map<std::string, std::string> seen;
    for (std::vector<std::string>::const_iterator it = sources.begin(); it != sources.end(); ++it)
    {
        T_ITEM item = {*it, 0, 0, false, false, std::vector<T_FINDING>()};
        const std::string name = File_utils::baseName(*it);
        struct stat info;
        if (lstat(it->c_str(), &info) != 0)
        {
            // Gone: its command fails on its own and says so.
            result.items.push_back(item);
            continue;
        }
        item.intoItself = S_ISDIR(info.st_mode) && isInside(*it, destination);
        if (item.intoItself)
        {
            result.items.push_back(item);
            continue;
        }
        const std::string folded = foldCase(name);
        const T_FOLDED::const_iterator there = existing.find(folded);
        if (fs.fat)
        {
            checkName(item, name, name);
            if (!seen.insert(std::make_pair(folded, name)).second ||
                (there != existing.end() && there->second.name != name))
                addFinding(item, name, T_PROBLEM_CASE);
        }
        // A move within one file system renames: it takes no space, and
        // whatever it holds is already on that file system.
        if (!(move && info.st_dev == fs.device))
        {
            std::string merge;
            if (!move && S_ISDIR(info.st_mode) && there != existing.end() &&
                there->second.name == name && there->second.isDir)
                merge = File_utils::targetPath(destination, name);
            walk(*it, name, info, merge, fs, item);
            item.walked = true;
        }
        result.items.push_back(item);
    }
    return result;
}

std::string Check_utils::problemText(const T_PROBLEM problem)
{
    switch (problem)
    {
    case T_PROBLEM_NAME_REFUSED:
        return "bad name";
    case T_PROBLEM_NAME_CHANGED:
        return "name ends in .";
    case T_PROBLEM_CASE:
        return "case clash";
    case T_PROBLEM_TOO_BIG:
        return "4 GiB or more";
    case T_PROBLEM_LINK:
        return "link";
    }
    return "";
}

std::string Check_utils::findFolded(const std::string& folder, const std::string& name)
{
    const std::string folded = foldCase(name);
    std::string found;
    const std::vector<T_ENTRY> entries = readFolder(folder);
    for (std::vector<T_ENTRY>::const_iterator it = entries.begin(); it != entries.end(); ++it)
    {
        if (it->name == name)
            return name;
        if (found.empty() && foldCase(it->name) == folded)
            found = it->name;
    }
    return found;
}

std::vector<std::string> Check_utils::intoItselfLabels(const std::vector<std::string>& names,
                                                       const bool move)
{
    std::vector<std::string> labels;
    labels.push_back(move ? "Cannot move a folder into itself:"
                          : "Cannot copy a folder into itself:");
    addNames(labels, names);
    return labels;
}

std::vector<std::string> Check_utils::findingsLabels(const std::vector<std::string>& names)
{
    std::ostringstream count;
    count << names.size() << (names.size() == 1 ? " entry" : " entries")
          << " can't go on the card:";
    std::vector<std::string> labels;
    labels.push_back(count.str());
    addNames(labels, names);
    return labels;
}

std::vector<std::string> Check_utils::spaceLabels(const T_SIZE needed, const T_SIZE free)
{
    std::vector<std::string> labels;
    labels.push_back("Not enough space:");
    labels.push_back("Needed: " + groupedSize(needed));
    labels.push_back("Free: " + groupedSize(free));
    return labels;
}

std::vector<std::string> Check_utils::nameLabels(const std::string& name)
{
    std::vector<std::string> labels;
    labels.push_back("Not allowed on the card:");
    labels.push_back(name);
    labels.push_back(fatName(name) == T_NAME_CHANGED ? "The card drops a final dot."
                                                     : "No \" * : < > ? \\ | or final space.");
    return labels;
}

std::vector<std::string> Check_utils::takenLabels(const std::string& name, const std::string& taken)
{
    std::vector<std::string> labels;
    labels.push_back("Not allowed on the card:");
    labels.push_back(name);
    labels.push_back("The card has it as " + taken + ".");
    return labels;
}
