/*
 * Builds the list and extract command lines for zip and tar archives, and turns a listing's text
 * into T_ENTRY records that the checks read. parseListing takes unzip's rows between its two dash
 * lines, or every nonempty tar line, and setName fills each entry's path facts. unsafeEntry,
 * topNames, fatFindings and neededBytes each walk those entries on their own. Paths are compared
 * in normalized form (splitPath then joinPath), so "./a//b/" and "a/b" are the same path
 * everywhere.
 */
#include "Archive_utils.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace
{
// Only the text is lowered, so end must be given in lower case: "X.ZIP" matches ".zip", but an end
// of ".ZIP" would match nothing.
bool endsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
    {
        const char c = text[text.size() - end.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != end[i])
            return false;
    }
    return true;
}

// tar's flag for the compression.
std::string compressionFlag(const Archive_utils::T_FORMAT format)
{
    // Plain tar and zip get no letter, so the tar line reads -tvf.
    switch (format)
    {
    case Archive_utils::T_FORMAT_TAR_GZ:
        return "z";
    case Archive_utils::T_FORMAT_TAR_BZ2:
        return "j";
    case Archive_utils::T_FORMAT_TAR_XZ:
        return "J";
    default:
        return "";
    }
}

// Empty parts and "." are dropped, so leading, doubled and trailing slashes vanish: "/a/./b/"
// gives a and b, while ".." is kept.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/'))
    {
        if (!part.empty() && part != ".")
            parts.push_back(part);
    }
    return parts;
}

// Joins the first count parts; npos joins them all, and count 0 gives the empty string, which
// stands for the extraction folder itself.
std::string joinPath(const std::vector<std::string>& parts, const std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i)
        path += (i == 0 ? "" : "/") + parts[i];
    return path;
}

// Fills the path facts of an entry from its listed name.
void setName(Archive_utils::T_ENTRY& entry, const std::string& listed)
{
    entry.listed = listed;
    // absolute and isDir are read from the listed text before normalization drops its first and
    // last slash; here isDir is only ever set, never cleared.
    entry.absolute = !listed.empty() && listed[0] == '/';
    if (!listed.empty() && listed[listed.size() - 1] == '/')
        entry.isDir = true;
    entry.path = joinPath(splitPath(listed), std::string::npos);
}

Archive_utils::T_ENTRY emptyEntry()
{
    // Everything false and size 0, so a parser sets only what its line shows.
    Archive_utils::T_ENTRY entry;
    entry.absolute = false;
    entry.size = 0;
    entry.isDir = false;
    entry.isLink = false;
    entry.isHardLink = false;
    entry.isSpecial = false;
    return entry;
}

// Position after the nth word of the line (words separated by blanks), or
// npos when it has fewer.
std::string::size_type afterWords(const std::string& line, const int count)
{
    // Each round skips a run of blanks and then one word, so count 3 on "  5000  d t   name" stops
    // at the blank right after t (position 11), and count 0 gives 0.
    std::string::size_type at = 0;
    for (int n = 0; n < count; ++n)
    {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos)
            return at;
        at = line.find(' ', at);
        if (at == std::string::npos)
            return at;
    }
    return at;
}

bool parseSize(const std::string& word, File_utils::T_SIZE& size)
{
    // Digits only, so "-" or "1.5K" is refused rather than read as 0.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    size = std::strtoull(word.c_str(), NULL, 10);
    return true;
}

// GNU tar writes names with C escapes: "\\", "\n", "\303\251"...
std::string unescape(const std::string& text)
{
    static const std::string kFrom = "\\nt rabfv?";
    static const std::string kTo = "\\\n\t \r\a\b\f\v?";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 >= text.size())
        {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        // Exactly three octal digits make one byte: "\101" is 1*64+0*8+1 = 65.
        if (next >= '0' && next <= '7' && i + 3 < text.size() && text[i + 2] >= '0' &&
            text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7')
        {
            out += static_cast<char>(((next - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                     (text[i + 3] - '0'));
            i += 3;
            continue;
        }
        const std::string::size_type known = kFrom.find(next);
        // An unknown escape keeps both characters, so "\x" stays "\x".
        out += known == std::string::npos ? text.substr(i, 2) : std::string(1, kTo[known]);
        ++i;
    }
    return out;
}

// Splits "name<separator>target" once; false when the separator is not
// there exactly once (the name cannot be told from the target).
bool splitLink(const std::string& text, const std::string& separator, std::string& name,
               std::string& target)
{
    const std::string::size_type at = text.find(separator);
    // A second separator would make the split ambiguous, so "a -> b -> c" is refused rather than
    // guessed.
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos)
        return false;
    name = text.substr(0, at);
    target = text.substr(at + separator.size());
    return true;
}

// "  5000  2026-12-14 19:24   top/sub/b.bin" (Info-ZIP) or with the date as
// 12-14-2026 (BusyBox): size, date, time, three blanks, name.
bool parseZipLine(const std::string& line, Archive_utils::T_ENTRY& entry)
{
    std::istringstream words(line);
    std::string size;
    words >> size;
    // The name starts after the third word (size, date, time) and exactly three blanks, so a name
    // holding blanks is taken whole; fewer blanks, or nothing after them, fail the line.
    const std::string::size_type afterTime = afterWords(line, 3);
    if (!parseSize(size, entry.size) || afterTime == std::string::npos ||
        line.compare(afterTime, 3, "   ") != 0 || afterTime + 3 >= line.size())
        return false;
    setName(entry, line.substr(afterTime + 3));
    return true;
}

// "-rw-r--r-- root/root 5000 2026-12-14 19:24 top/a.txt" (GNU, name
// escaped) or with the time as 19:24:53 (BusyBox, name as it is); links
// end in " -> target" (and GNU's hard links in " link to target").
bool parseTarLine(const std::string& line, Archive_utils::T_ENTRY& entry)
{
    std::istringstream words(line);
    std::string mode;
    std::string owner;
    std::string size;
    std::string date;
    std::string time;
    // Reads mode, owner, size, date and time; the name is everything after the fifth word and one
    // blank.
    words >> mode >> owner >> size >> date >> time;
    const std::string::size_type afterTime = afterWords(line, 5);
    // A mode shorter than ten characters, or no text after the time, fails the line and with it
    // the whole listing.
    if (mode.size() < 10 || afterTime == std::string::npos || afterTime + 1 >= line.size())
        return false;
    // An eight-character time marks BusyBox, whose names are not escaped and whose links are told
    // only by " -> ".
    const bool busybox = time.size() == 8;
    const char type = mode[0];
    // For devices, pipes and sockets the size word need not be a number, and their size stays 0.
    entry.isSpecial = type == 'c' || type == 'b' || type == 'p' || type == 's';
    if (!entry.isSpecial && !parseSize(size, entry.size))
        return false;
    std::string rest = line.substr(afterTime + 1);
    std::string name = rest;
    // For GNU the mode letter decides whether the line is a link; for BusyBox the arrow in the
    // rest decides, whatever the letter.
    if (busybox ? rest.find(" -> ") != std::string::npos : type == 'l' || type == 'h')
    {
        const std::string separator = !busybox && type == 'h' ? " link to " : " -> ";
        if (!splitLink(rest, separator, name, entry.linkTarget))
            return false;
        entry.isLink = true;
        // Any link whose mode letter is not 'l' counts as hard: GNU's 'h' lines, and BusyBox arrow
        // lines with another letter.
        entry.isHardLink = type != 'l';
    }
    if (!busybox)
    {
        // Each side is unescaped on its own, after the split.
        name = unescape(name);
        entry.linkTarget = unescape(entry.linkTarget);
    }
    setName(entry, name);
    // For tar the mode letter alone decides a folder, overriding the trailing "/" that setName may
    // have taken.
    entry.isDir = type == 'd';
    return true;
}

bool isSeparator(const std::string& line)
{
    const std::string::size_type first = line.find_first_not_of(' ');
    // A line counts whenever its first non-blank text is four dashes, whatever follows.
    return first != std::string::npos && line.compare(first, 4, "----") == 0;
}

// The path leaves the folder it is extracted into.
bool leaves(const std::string& listed)
{
    // An absolute path or any ".." part counts as leaving, so even "a/../b" does, though it would
    // stay inside.
    if (!listed.empty() && listed[0] == '/')
        return true;
    std::string part;
    std::istringstream in(listed);
    while (std::getline(in, part, '/'))
    {
        if (part == "..")
            return true;
    }
    return false;
}

// True when a folder of the path (the path itself too for a folder) is an
// entry that is not a folder.
bool goesThrough(const std::set<std::string>& notFolders, const std::string& path, const bool isDir)
{
    const std::vector<std::string> parts = splitPath(path);
    // Counts the leading parts that must be folders: all of them for a folder, all but the last
    // for a file, so the file "a/b/c" checks "a" and "a/b". The !parts.empty() test covers the
    // wrap of parts.size() - 1 on an empty path.
    const std::size_t own = isDir ? parts.size() : parts.size() - 1;
    for (std::size_t n = 1; n <= own && !parts.empty(); ++n)
    {
        if (notFolders.count(joinPath(parts, n)) != 0)
            return true;
    }
    return false;
}

// The name as FAT sees it; a "?" the listing may have put for a byte it
// could not show is taken for an ordinary letter.
std::string fatView(const std::string& name, const bool masked)
{
    // Only a masked listing turns '?' into '_', so that fatName judges it as a letter rather than
    // a refused character.
    std::string view(name);
    if (masked)
    {
        for (std::string::iterator it = view.begin(); it != view.end(); ++it)
        {
            if (*it == '?')
                *it = '_';
        }
    }
    return view;
}
} // namespace

Archive_utils::T_FORMAT Archive_utils::formatOf(const std::string& name)
{
    if (endsWith(name, ".zip"))
        return T_FORMAT_ZIP;
    if (endsWith(name, ".tar"))
        return T_FORMAT_TAR;
    if (endsWith(name, ".tar.gz") || endsWith(name, ".tgz"))
        return T_FORMAT_TAR_GZ;
    if (endsWith(name, ".tar.bz2"))
        return T_FORMAT_TAR_BZ2;
    if (endsWith(name, ".tar.xz"))
        return T_FORMAT_TAR_XZ;
    return T_FORMAT_NONE;
}

std::string Archive_utils::toolOf(const T_FORMAT format)
{
    // Every format but zip, T_FORMAT_NONE included, gets tar.
    return format == T_FORMAT_ZIP ? "unzip" : "tar";
}

std::string Archive_utils::listLine(const T_FORMAT format, const std::string& archive)
{
    // The leading backslash makes the shell skip any alias of the tool's name.
    if (format == T_FORMAT_ZIP)
        return "\\unzip -l " + File_utils::shellEscape(archive);
    return "\\tar -tv" + compressionFlag(format) + "f " + File_utils::shellEscape(archive);
}

std::string Archive_utils::extractLine(const T_FORMAT format, const std::string& archive,
                                       const std::string& folder)
{
    if (format == T_FORMAT_ZIP)
        return "\\unzip -o -q " + File_utils::shellEscape(archive) + " -d " +
               File_utils::shellEscape(folder);
    return "\\tar --no-same-permissions -x" + compressionFlag(format) + "of " +
           File_utils::shellEscape(archive) + " -C " + File_utils::shellEscape(folder);
}

bool Archive_utils::parseListing(const T_FORMAT format, const std::string& output,
                                 T_LISTING& listing)
{
    // Reset first; a false return leaves the entries read before the failing line.
    listing.entries.clear();
    listing.total = 0;
    listing.masked = format == T_FORMAT_ZIP;
    std::istringstream lines(output);
    std::string line;
    // unzip: the entries lie between two lines of dashes.
    int separators = format == T_FORMAT_ZIP ? 0 : 1;
    while (std::getline(lines, line))
    {
        if (format == T_FORMAT_ZIP && isSeparator(line))
        {
            ++separators;
            continue;
        }
        // For zip this skips the header before the first dash line and the totals after the
        // second.
        if (separators != 1 || (format != T_FORMAT_ZIP && line.empty()))
            continue;
        T_ENTRY entry = emptyEntry();
        if (!(format == T_FORMAT_ZIP ? parseZipLine(line, entry) : parseTarLine(line, entry)))
            return false;
        // Folders and links add nothing to total.
        if (!entry.isDir && !entry.isLink)
            listing.total += entry.size;
        listing.entries.push_back(entry);
    }
    // A zip listing without both dash lines is refused even when every row parsed.
    return format != T_FORMAT_ZIP || separators == 2;
}

std::string Archive_utils::unsafeEntry(const T_LISTING& listing, std::string& entry)
{
    // Paths of the entries that are not folders: nothing may be written
    // below one (a link there would take it elsewhere).
    std::set<std::string> notFolders;
    // Two passes: every non-folder path must be known before any entry is checked, since a later
    // entry may be the file that an earlier one goes through.
    for (std::vector<T_ENTRY>::const_iterator it = listing.entries.begin();
         it != listing.entries.end(); ++it)
    {
        if (!it->isDir)
            notFolders.insert(it->path);
    }
    for (std::vector<T_ENTRY>::const_iterator it = listing.entries.begin();
         it != listing.entries.end(); ++it)
    {
        // Set for each entry, so on a reason it names the offender; it is cleared when none is
        // found.
        entry = it->listed;
        // Only a hard link's target is tested for leaving; a symbolic link is itself a non-folder,
        // so anything listed below it fails goesThrough.
        if (leaves(it->listed) || (it->isHardLink && leaves(it->linkTarget)))
            return "It would land outside the folder.";
        if (it->isSpecial)
            return "It is a device or a pipe.";
        // A hard link is made to its target through the same folders.
        if (goesThrough(notFolders, it->path, it->isDir) ||
            (it->isHardLink && goesThrough(notFolders, it->linkTarget, false)))
            return "It would be written through a link.";
    }
    entry.clear();
    return std::string();
}

std::vector<std::string> Archive_utils::topNames(const T_LISTING& listing)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (std::vector<T_ENTRY>::const_iterator it = listing.entries.begin();
         it != listing.entries.end(); ++it)
    {
        // The part before the first '/', or the whole path when there is none; an entry listed as
        // "./" has an empty path and adds nothing.
        const std::string top = it->path.substr(0, it->path.find('/'));
        if (!top.empty() && seen.insert(top).second)
            names.push_back(top);
    }
    return names;
}

bool Archive_utils::mayBe(const std::string& listed, const std::string& existing, const bool masked)
{
    if (listed == existing)
        return true;
    // Only the listed side may hold '?', and the sizes must match, so each '?' stands for exactly
    // one byte.
    if (!masked || listed.size() != existing.size())
        return false;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        if (listed[i] != existing[i] && listed[i] != '?')
            return false;
    }
    return true;
}

std::vector<std::string>
Archive_utils::fatFindings(const T_LISTING& listing,
                           const std::vector<std::string>& destinationNames)
{
    using namespace Check_utils;
    std::vector<std::string> findings;
    std::set<std::string> found;
    // Each path is reported once, with its first problem only, even when it has several.
    const auto add = [&](const std::string& path, const T_PROBLEM problem) {
        if (found.insert(path).second)
            findings.push_back(path + " (" + problemText(problem) + ")");
    };
    // Folded names met in each folder; the destination's for the top.
    std::map<std::string, std::map<std::string, std::string>> folded;
    for (std::size_t i = 0; i < destinationNames.size(); ++i)
        folded[std::string()][foldCase(destinationNames[i])] = destinationNames[i];
    std::set<std::string> seen;
    for (std::vector<T_ENTRY>::const_iterator it = listing.entries.begin();
         it != listing.entries.end(); ++it)
    {
        const std::vector<std::string> parts = splitPath(it->path);
        // Every prefix of a path is a folder or the entry itself; seen keeps a prefix shared by
        // many entries from being judged twice.
        for (std::size_t n = 1; n <= parts.size(); ++n)
        {
            const std::string path = joinPath(parts, n);
            if (!seen.insert(path).second)
                continue;
            const std::string& name = parts[n - 1];
            const T_NAME fat = fatName(fatView(name, listing.masked));
            if (fat != T_NAME_KEPT)
                add(path, fat == T_NAME_REFUSED ? T_PROBLEM_NAME_REFUSED : T_PROBLEM_NAME_CHANGED);
            std::map<std::string, std::string>& names = folded[joinPath(parts, n - 1)];
            const std::string key = foldCase(name);
            // Two names that fold alike clash unless the listed one may be the earlier one:
            // "A.txt" then "a.txt" in one folder is a case problem, while a masked "?.txt" after
            // "a.txt" is not.
            if (names.count(key) != 0 && !mayBe(name, names[key], listing.masked))
                add(path, T_PROBLEM_CASE);
            names[key] = name;
        }
        if (it->size > kFatMaxFile)
            add(it->path, T_PROBLEM_TOO_BIG);
        if (it->isLink)
            add(it->path, T_PROBLEM_LINK);
    }
    return findings;
}

File_utils::T_SIZE Archive_utils::neededBytes(const T_LISTING& listing,
                                              const File_utils::T_SIZE blockSize)
{
    // Starts at one block, for the temporary folder.
    File_utils::T_SIZE needed = blockSize;
    std::set<std::string> folders;
    for (std::vector<T_ENTRY>::const_iterator it = listing.entries.begin();
         it != listing.entries.end(); ++it)
    {
        const std::vector<std::string> parts = splitPath(it->path);
        // Same folder rule as goesThrough; the set counts a folder once, however many entries
        // share it.
        const std::size_t own = it->isDir ? parts.size() : parts.size() - 1;
        for (std::size_t n = 1; n <= own && !parts.empty(); ++n)
            folders.insert(joinPath(parts, n));
        if (!it->isDir && !it->isLink)
            needed += Check_utils::roundUp(it->size, blockSize);
    }
    // With 4096-byte blocks, a listing of "top/", "top/a" of 1 byte and "top/b" of 5000 bytes
    // needs 4096 + 4096 + 8192 for the start and the files, plus 4096 for top: 20480.
    return needed + folders.size() * blockSize;
}
