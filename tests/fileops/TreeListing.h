#ifndef TREELISTING_H
#define TREELISTING_H

#include <map>
#include <string>

// Everything below a folder, to compare a whole tree before and after an
// operation: the key is the path relative to the folder, the value tells
// the kind and what it holds ("dir", "file:" + content, "link:" + target).
namespace TreeListing
{
typedef std::map<std::string, std::string> T_LISTING;

T_LISTING list(const std::string& root);

// The listing with every key under from (from itself included) moved under
// to, as a rename of from to to does; whatever was at to is replaced.
T_LISTING renamed(const T_LISTING& listing, const std::string& from, const std::string& to);

// The listing with the entries under from (from itself included) copied
// under to as well; whatever was at to is replaced.
T_LISTING copied(const T_LISTING& listing, const std::string& from, const std::string& to);

// The listing without from and everything under it.
T_LISTING removed(const T_LISTING& listing, const std::string& from);
} // namespace TreeListing

#endif
