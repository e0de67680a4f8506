#ifndef CFILELISTER_H
#define CFILELISTER_H

#include <string>
#include <vector>

#include "File_utils.h"

// One directory entry.
struct T_FILE
{
    T_FILE() : m_size(0) {}
    T_FILE(const std::string& name, const File_utils::T_SIZE size) : m_name(name), m_size(size) {}

    // The name as the directory returns it, without any directory part.
    std::string m_name;
    // Size in bytes as stat reports it, links followed; 0 for "..".
    File_utils::T_SIZE m_size;
};

// Reads one directory into two sorted lists, offered as one index space:
// the directories first, ".." always at index 0, then everything else.
class CFileLister
{
public:
    CFileLister();
    virtual ~CFileLister();

    // Reads the directory. On failure writes a line to the standard error
    // stream, returns false and keeps the previous listing untouched.
    bool list(const std::string& path);

    // The entry at an index below getNbTotal().
    const T_FILE& operator[](const unsigned int index) const;

    unsigned int getNbTotal() const;

    bool isDirectory(const unsigned int index) const;

    // Index of the first directory with exactly this name; 0 when none.
    unsigned int searchDir(const std::string& name) const;

private:
    std::vector<T_FILE> m_listDirs;
    std::vector<T_FILE> m_listFiles;
};

#endif
