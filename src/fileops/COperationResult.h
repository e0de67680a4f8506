#ifndef COPERATIONRESULT_H
#define COPERATIONRESULT_H

#include <cstddef>
#include <string>
#include <vector>

#include "File_utils.h"

class CCommandJob;

// What an operation has to report once done: how many items failed, the
// lines that say why (the failed commands' own, then the operation's), and
// whether cut copies were removed; for disk used, the total.
class COperationResult
{
public:
    COperationResult();

    // A line of the error report; the first kKeptLines are kept.
    void addError(const std::string& line);
    // A command failed for nbItems items: its standard error lines are
    // kept, or, when it said nothing or a signal ended it, how it ended.
    void noteFailure(const CCommandJob& job, const std::size_t nbItems);
    // Items that failed without a command to show for it.
    void addFailed(const std::size_t nbItems);
    std::size_t getNbFailed() const;
    void noteRemovedCut();
    bool removedCut() const;
    std::vector<std::string> getErrorLines(const std::size_t max) const;

    // Disk used: the last line of du's output. With summed, du wrote
    // kilobytes ("du -csk") to add over several commands; otherwise its
    // own total ("du -csh"), kept as it is.
    void addDiskUsed(const std::string& output, const bool summed);
    std::string getDiskUsed(const bool summed) const;

    // True when a command's error text names the path itself or a path
    // below it (not one that only begins with the same letters).
    static bool namesPath(const std::string& errors, const std::string& path);

    static const std::size_t kKeptLines = 16;

private:
    std::size_t m_nbFailed;
    bool m_removedCut;
    std::vector<std::string> m_errorLines;
    File_utils::T_SIZE m_diskKb;
    std::string m_diskText;
};

#endif
