/*
 * Looks at a planned copy or move without writing anything: the file system of a folder is asked
 * for its type, block size, free space and device, and names and sizes are judged by the rules of
 * FAT. Sizes are rounded up to whole blocks and folder entries costed in 32-byte units, paths are
 * resolved before deciding whether one lies inside another, and names are compared with ASCII case
 * folded. The message builders turn findings into lines of text, and any list of names is cut to
 * three plus a count.
 */
#include "Check_utils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace
{
// statfs's type number of vfat and msdos (MSDOS_SUPER_MAGIC).
const unsigned long kMsdosMagic = 0x4d44;

// The first few names of a list, then how many more there are.
void addNames(std::vector<std::string>& labels, const std::vector<std::string>& names)
{
    // With five names this adds three of them and then "and 2 more"; three or fewer are all shown.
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
    // blockSize 1 makes roundUp leave sizes as they are when the file system cannot be asked.
    T_FS fs = {false, false, 1, 0, 0};
    struct statfs typeInfo;
    struct statvfs spaceInfo;
    struct stat info;
    // If any of the three calls fails, the default with valid false is returned.
    if (statfs(path.c_str(), &typeInfo) != 0 || statvfs(path.c_str(), &spaceInfo) != 0 ||
        stat(path.c_str(), &info) != 0)
        return fs;
    fs.valid = true;
    fs.fat = isFatType(static_cast<unsigned long>(typeInfo.f_type));
    // Blocks are counted in fragments; on FAT a fragment is a cluster.
    fs.blockSize = spaceInfo.f_frsize > 0 ? spaceInfo.f_frsize : 1;
    // f_bavail counts the blocks an unprivileged user may still take; 1000 of them with a fragment
    // size of 4096 give 4096000 bytes.
    fs.freeBytes = static_cast<T_SIZE>(spaceInfo.f_bavail) * fs.blockSize;
    fs.device = info.st_dev;
    return fs;
}

Check_utils::T_NAME Check_utils::fatName(const std::string& name)
{
    // An empty name also gives npos here, so it is refused, which also keeps the read of its last
    // character below from being reached.
    if (name.find_first_not_of('.') == std::string::npos)
        return T_NAME_REFUSED;
    for (std::string::const_iterator it = name.begin(); it != name.end(); ++it)
    {
        const unsigned char c = static_cast<unsigned char>(*it);
        // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 names, pass.
        if (c < 0x20 || std::string("\"*:<>?\\|").find(*it) != std::string::npos)
            return T_NAME_REFUSED;
    }
    // Only the last character is looked at: "a. " is refused for its space, while "a ." is changed
    // for its dot.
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
        // Only ASCII letters change; bytes of other characters stay as they are.
        if (*it >= 'A' && *it <= 'Z')
            *it = static_cast<char>(*it - 'A' + 'a');
    }
    return folded;
}

Check_utils::T_SIZE Check_utils::roundUp(const T_SIZE size, const T_SIZE blockSize)
{
    // A block size of 0 or 1 means no rounding and also avoids a division by zero.
    if (blockSize <= 1)
        return size;
    // A size of 5000 with blocks of 4096 gives (5000 + 4095) / 4096 = 2 blocks, which is 8192
    // bytes; a size of 0 stays 0.
    return (size + blockSize - 1) / blockSize * blockSize;
}

// A name of 13 characters needs 1 + 25 / 13 = 2 entries, which is 64 bytes, while 14 characters
// need 96; an empty name gives 32.
Check_utils::T_SIZE Check_utils::fatEntryBytes(const std::string& name)
{
    // Long names count UTF-16 units; a byte count is never smaller.
    return 32 * (1 + (name.size() + 12) / 13);
}

bool Check_utils::isInside(const std::string& folder, const std::string& path)
{
    char folderBuffer[PATH_MAX];
    char pathBuffer[PATH_MAX];
    // realpath resolves links, "." and ".." and fails on a path that does not exist, so both must
    // exist.
    if (realpath(folder.c_str(), folderBuffer) == NULL ||
        realpath(path.c_str(), pathBuffer) == NULL)
        return false;
    const std::string resolvedFolder(folderBuffer);
    const std::string resolvedPath(pathBuffer);
    if (resolvedPath == resolvedFolder)
        return true;
    // The added slash keeps "/a/bc" from counting as inside "/a"; "/" already ends in one.
    const std::string prefix = resolvedFolder == "/" ? resolvedFolder : resolvedFolder + "/";
    return resolvedPath.compare(0, prefix.size(), prefix) == 0;
}

std::vector<Check_utils::T_ENTRY> Check_utils::readFolder(const std::string& folder)
{
    std::vector<T_ENTRY> entries;
    File_utils::readFolder(folder, entries);
    // Sorting by byte order gives findFolded and the messages the same order on each call.
    std::sort(entries.begin(), entries.end(),
              [](const T_ENTRY& a, const T_ENTRY& b) { return a.name < b.name; });
    return entries;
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
    case T_PROBLEM_UNREADABLE:
        return "unreadable";
    }
    // A value outside the enumeration gets an empty text.
    return "";
}

std::string Check_utils::findFolded(const std::string& folder, const std::string& name)
{
    const std::string folded = foldCase(name);
    std::string found;
    const std::vector<T_ENTRY> entries = readFolder(folder);
    for (std::vector<T_ENTRY>::const_iterator it = entries.begin(); it != entries.end(); ++it)
    {
        // An exact match wins even after a folded one; otherwise the first folded match in sorted
        // order is kept, so with "A.TXT" and "a.txt" present, "A.txt" finds "A.TXT".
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

std::vector<std::string> Check_utils::findingsLabels(const std::vector<std::string>& names,
                                                     const bool fat)
{
    // Only a folder that cannot be read is found on another destination.
    std::ostringstream count;
    // One name gives "1 entry can't go on the card:", and two give "2 entries can't be read:" on a
    // destination that is not FAT.
    count << names.size() << (names.size() == 1 ? " entry" : " entries")
          << (fat ? " can't go on the card:" : " can't be read:");
    std::vector<std::string> labels;
    labels.push_back(count.str());
    addNames(labels, names);
    return labels;
}

std::vector<std::string> Check_utils::spaceLabels(const T_SIZE needed, const T_SIZE free,
                                                  const bool replacing)
{
    std::vector<std::string> labels;
    labels.push_back("Not enough space:");
    // grouped adds a comma every three digits, so 1234567 is shown as "1,234,567".
    labels.push_back("Needed: " + File_utils::grouped(needed));
    labels.push_back("Free: " + File_utils::grouped(free));
    if (replacing)
        labels.push_back("New files go beside the old ones until whole.");
    return labels;
}

std::vector<std::string> Check_utils::sameLabels(const std::vector<std::string>& names)
{
    std::vector<std::string> labels;
    labels.push_back("Source and destination are the same:");
    addNames(labels, names);
    return labels;
}

std::vector<std::string> Check_utils::nameLabels(const std::string& name)
{
    std::vector<std::string> labels;
    labels.push_back("Not allowed on the card:");
    labels.push_back(name);
    // The third line depends on fatName again: a changed name gets the text about the dot, and any
    // other name gets the list of refused characters.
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
