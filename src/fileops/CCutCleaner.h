#ifndef CCUTCLEANER_H
#define CCUTCLEANER_H

#include <cstddef>
#include <string>
#include <vector>

#include "CTreeWalk.h"

// After a command that copied one item was cut (stopped, or failed): tells
// whether the copy at the target is whole and, when it is not, removes what
// the command can have made there, a little at a time, so that a tree of any
// size never stops the window loop.
//
// The rule: an entry at the target is removed only when the same relative
// path exists in the source (the command copies nothing else), and either it
// was not in the snapshot taken before the command, or it is a file that the
// command rewrote (its facts changed) and that does not have its source's
// size (cut while being written). An entry of a snapshot that could not read
// everything proves nothing: such an item is not cleaned at all.
class CCutCleaner
{
public:
    CCutCleaner();

    // source: the copied item; target: where the command wrote it. before:
    // the target as it was (empty when it did not exist), complete when
    // every folder of it could be read; it must stay until the cleaner is
    // done. clean false only tells whether the copy is whole.
    void start(const std::string& source, const std::string& target,
               const CTreeWalk::T_SNAPSHOT& before, const bool beforeComplete, const bool clean);
    // Goes on for at most budgetMs milliseconds; true once done.
    bool step(const unsigned int budgetMs);
    bool isDone() const;

    // Once done: the copy was whole (nothing was removed then).
    bool isWhole() const;
    // Something was removed; paths that could not be removed; the target
    // was not cleaned because its snapshot was incomplete.
    bool removedAny() const;
    const std::vector<std::string>& getLeft() const;
    bool wasSkipped() const;

private:
    enum T_STAGE
    {
        T_STAGE_DONE = 0,
        T_STAGE_SOURCE,
        T_STAGE_TARGET,
        T_STAGE_REMOVE
    };

    // Compares the two walks once both are done.
    void compare();

    T_STAGE m_stage;
    std::string m_source;
    std::string m_target;
    const CTreeWalk::T_SNAPSHOT* m_before;
    bool m_beforeComplete;
    bool m_clean;
    CTreeWalk m_walk;
    CTreeWalk::T_SNAPSHOT m_sourceTree;
    CTreeWalk::T_SNAPSHOT m_targetTree;
    // Entries to remove, children before their parents, and the next one.
    std::vector<std::string> m_doomed;
    std::size_t m_nextDoomed;
    bool m_whole;
    bool m_removed;
    bool m_skipped;
    std::vector<std::string> m_left;
};

#endif
