/*
 * Walks a tree depth first into a map keyed by path from the root. It then derives expected
 * listings from such a snapshot by map edits alone, without touching the disk: removed drops a
 * subtree, copied adds a relocated copy of one, and renamed relocates it. Keys start with "/", so
 * from and to are given the same way, and a path matches only whole components.
 */
#include "TreeListing.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace TreeListing
{
namespace
{
// relative is "" at the root, which makes every key begin with "/". lstat records links rather
// than following them, and a failed lstat gives "unreadable".
void listInto(const std::string& root, const std::string& relative, T_LISTING& listing)
{
    const std::vector<std::string> names = TestSupport::listDir(root + relative);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::string key = relative + "/" + names[i];
        const std::string path = root + key;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
        {
            listing[key] = "unreadable";
        }
        else if (S_ISLNK(info.st_mode))
        {
            char target[PATH_MAX];
            // readlink adds no terminator, so the returned length bounds the string; a failure
            // (-1) gives an empty target.
            const ssize_t length = readlink(path.c_str(), target, sizeof(target));
            listing[key] = "link:" + std::string(target, length > 0 ? length : 0);
        }
        else if (S_ISDIR(info.st_mode))
        {
            listing[key] = "dir";
            listInto(root, key, listing);
        }
        else
        {
            listing[key] = "file:" + TestSupport::readFile(path);
        }
    }
}

// True when key is path or lies below it.
bool isUnder(const std::string& key, const std::string& path)
{
    // The trailing "/" keeps "/src/a" from matching "/src/ab".
    return key == path || key.compare(0, path.size() + 1, path + "/") == 0;
}
} // namespace

T_LISTING removed(const T_LISTING& listing, const std::string& from)
{
    T_LISTING result;
    for (T_LISTING::const_iterator it = listing.begin(); it != listing.end(); ++it)
    {
        if (!isUnder(it->first, from))
            result[it->first] = it->second;
    }
    return result;
}
T_LISTING list(const std::string& root)
{
    T_LISTING listing;
    listInto(root, "", listing);
    return listing;
}

T_LISTING renamed(const T_LISTING& listing, const std::string& from, const std::string& to)
{
    // Clearing to first drops the old children of a replaced entry. Then each key under from gets
    // its prefix swapped: with from "/a" and to "/b/a", "/a/x" becomes "/b/a/x".
    T_LISTING result = removed(listing, to);
    for (T_LISTING::const_iterator it = listing.begin(); it != listing.end(); ++it)
    {
        if (isUnder(it->first, from))
        {
            result.erase(it->first);
            result[to + it->first.substr(from.size())] = it->second;
        }
    }
    return result;
}

T_LISTING copied(const T_LISTING& listing, const std::string& from, const std::string& to)
{
    T_LISTING result = removed(listing, to);
    for (T_LISTING::const_iterator it = listing.begin(); it != listing.end(); ++it)
    {
        if (isUnder(it->first, from))
            result[to + it->first.substr(from.size())] = it->second;
    }
    return result;
}

} // namespace TreeListing
