#ifndef CTARGETSNAPSHOT_H
#define CTARGETSNAPSHOT_H

#include <cstddef>
#include <string>
#include <vector>

#include "CTreeWalk.h"

// The snapshot step of an operation: the targets of the command about to
// run, and what those that exist held before it (read a little at a time),
// so that after a stop or a failure the cut cleaner can tell what the
// command made from what was there.
class CTargetSnapshot
{
public:
    struct T_TARGET
    {
        // The final name, and where the command writes the item (the
        // group's temporary folder, or the final name itself).
        std::string path;
        std::string written;
        // Something stood at the final name, which the command writes
        // straight into.
        bool existed;
        // Every folder of the target could be read before: only then may
        // what the snapshot lacks be taken for what the command made.
        bool complete;
        // Entries below (and at) an existing target: path relative to the
        // target, with the stat facts that tell whether it was touched.
        CTreeWalk::T_SNAPSHOT before;
    };

    CTargetSnapshot();

    // Drops the targets; then add them in the order of the items.
    void clear();
    // written empty: the command writes at path itself, which is looked at.
    void add(const std::string& path, const std::string& written);
    const T_TARGET& operator[](const std::size_t index) const;

    // Reads the existing targets for at most budgetMs milliseconds; true
    // once all are read.
    bool read(const unsigned int budgetMs);

private:
    CTargetSnapshot(const CTargetSnapshot&);
    CTargetSnapshot& operator=(const CTargetSnapshot&);

    std::vector<T_TARGET> m_targets;
    std::size_t m_next;
    CTreeWalk m_walk;
};

#endif
