#ifndef CTRANSFERCHECK_H
#define CTRANSFERCHECK_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CFolderReader.h"
#include "Check_utils.h"

// The checks of a copy or move (see Check_utils), made a
// little at a time so that a large selection never stops the window loop:
// first the destination folder is read, then the sources are walked, every
// folder a few entries at a time. One lstat per entry below the sources at
// most; a move within one file system looks at the selected entries only.
// The walk also measures each item for the operation's progress
// (T_ITEM::bytes, T_ITEM::entries), so that the operation need not walk the
// sources again.
class CTransferCheck
{
public:
    // move false: a copy. The facts of the destination's file system come
    // from Check_utils::fileSystemOf.
    CTransferCheck(const std::vector<std::string>& sources, const std::string& destination,
                   const bool move, const Check_utils::T_FS& destinationFs);
    ~CTransferCheck();

    // Checks on until done or budgetMs milliseconds are spent; true when done.
    bool step(const unsigned int budgetMs);
    // Checks to the end.
    void finish();
    bool isDone() const;

    // Entries looked at so far, and the selected entry being looked at.
    std::size_t getNbEntries() const;
    std::string getCurrentName() const;
    // The findings, complete once done.
    const Check_utils::T_TRANSFER& getResult() const;

private:
    CTransferCheck(const CTransferCheck&);
    CTransferCheck& operator=(const CTransferCheck&);

    // A folder of the selection being looked through.
    struct T_FRAME
    {
        std::string path;
        // Path below the selected entry's folder, as the user sees it.
        std::string shown;
        // The folder of the destination that a copied folder merges into;
        // empty when the folder is new there.
        std::string merge;
        // Its entries, sorted by name once read; the folder, and the merged
        // folder on FAT, while they are being read.
        std::vector<Check_utils::T_ENTRY> entries;
        std::unique_ptr<CFolderReader> reading;
        std::unique_ptr<CFolderReader> readingMerged;
        std::size_t next;
        // Bytes of its entries in a FAT folder.
        Check_utils::T_SIZE folderBytes;
        // Folded names met so far, and the merged folder's entries.
        std::map<std::string, std::string> seen;
        std::map<std::string, Check_utils::T_ENTRY> existing;
    };

    // Reads the next entry of the destination folder, or closes it.
    void readDestination();
    // Starts on the next selected entry.
    void startItem();
    // Counts one entry of the item being walked in its measure.
    void measure(const struct stat& info);
    // Counts one entry and, for a folder, pushes it to be looked through.
    void visit(const std::string& path, const std::string& shown, const struct stat& info,
               const std::string& merge);
    // Looks at the next entry of the innermost folder, or closes the folder.
    void stepFolder();
    void addFinding(const std::string& shown, const Check_utils::T_PROBLEM problem);
    void checkName(const std::string& name, const std::string& shown);

    const std::vector<std::string> m_sources;
    const std::string m_destination;
    const bool m_move;
    Check_utils::T_TRANSFER m_result;
    // The destination folder while it is being read, and its entries by
    // folded name; the folded names of the selection met so far.
    std::unique_ptr<CFolderReader> m_destinationDir;
    std::map<std::string, Check_utils::T_ENTRY> m_existing;
    std::map<std::string, std::string> m_seen;
    std::size_t m_nextSource;
    // The selected entry being looked at, and its folders being walked.
    bool m_inItem;
    Check_utils::T_ITEM m_item;
    std::vector<T_FRAME> m_frames;
    std::size_t m_nbEntries;
};

#endif
