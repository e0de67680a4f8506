#ifndef CSTAGE_H
#define CSTAGE_H

#include <cstddef>
#include <string>
#include <vector>

#include "File_utils.h"

class CFileSystem;

// The temporary folder of one group of a copy (or of a move to another file
// system): made in the destination, filled by the group's command, and,
// once what it holds is on the device, emptied into the final names and
// dropped.
//
// Placing. Each whole copy gets its final name by rename, which replaces
// what stands there (a file, a link, one name of a file with other hard
// links) in one step and never writes through it; a folder copy that meets
// a file or a link there takes its place (the entry goes first). A folder
// copy that meets a folder of the same name merges into it: each of its
// entries is placed the same way, one level down, so every file there ends
// either old or wholly new; folders that are not there yet move in whole;
// old entries that nothing replaces stay. An entry that meets one of the
// other kind inside a merge (a file where a folder is, or a folder where a
// file or link is) is not replaced and is named in the problems. Placing
// goes a little at a time, so that a merge of any size never stops the
// window loop.
//
// Dropping. The folder is removed when it is empty; what is left in it
// (cut copies, the emptied folders of a merge, entries that were not
// replaced) is for a command to remove (the caller runs it).
class CStage
{
public:
    // One copy to place: where the command wrote it and its final name.
    struct T_ITEM
    {
        std::string written;
        std::string final;
    };

    explicit CStage(CFileSystem& fileSystem);

    // Names of the temporary folders begin with this.
    static const char kPrefix[];

    // Makes a folder of its own in the destination (kPrefix, the process
    // id and a number); false when none could be made.
    bool make(const std::string& destination);
    bool isMade() const;
    const std::string& getPath() const;
    // Where the command writes the item of this source in the folder.
    std::string writtenPath(const std::string& source) const;

    // Starts placing the items, in order.
    void startPlacing(const std::vector<T_ITEM>& items);
    // Goes on for at most budgetMs milliseconds; true once every item is
    // placed as far as it can be.
    bool place(const unsigned int budgetMs);
    // Once placed: the indexes of the items that got their final names
    // whole (a merge whose every entry was placed), and the lines that say
    // what was not replaced and why.
    const std::vector<std::size_t>& getPlaced() const;
    const std::vector<std::string>& getProblems() const;

    // Removes the folder when it is empty and forgets it: true. False when
    // something is left in it; the caller removes it with a command, then
    // calls forget().
    bool drop();
    void forget();

private:
    CStage(const CStage&);
    CStage& operator=(const CStage&);

    // Places one entry (written, final); problems are named by relative.
    void placeEntry(const std::string& written, const std::string& final,
                    const std::string& relative, const bool isDir);
    void problem(const std::string& relative, const std::string& why);

    CFileSystem& m_fileSystem;
    std::string m_path;
    std::vector<T_ITEM> m_items;
    std::size_t m_next;
    // The merge under way: folders still to merge (written, final,
    // relative), and the entries of the one being merged.
    struct T_MERGE
    {
        std::string written;
        std::string final;
        std::string relative;
    };
    std::vector<T_MERGE> m_merges;
    T_MERGE m_merging;
    std::vector<File_utils::T_FOLDER_ENTRY> m_entries;
    std::size_t m_nextEntry;
    // The running item was begun, and one of its entries was not placed.
    bool m_itemStarted;
    bool m_itemFailed;
    std::vector<std::size_t> m_placed;
    std::vector<std::string> m_problems;
};

#endif
