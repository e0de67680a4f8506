#ifndef CCUTGROUP_H
#define CCUTGROUP_H

#include <cstddef>
#include <string>
#include <vector>

#include "CCutCleaner.h"
#include "CTargetSnapshot.h"

class COperationResult;

// The clean step of an operation: after a copy or move command was cut
// (stopped, or failed), its items are looked at one by one with
// CCutCleaner, a little at a time.
//
// Items written into a group's temporary folder are only looked at: the
// whole ones are listed (what is not whole goes with the folder). When the
// command failed, an item whose copy looks whole but that the command's
// errors name (a source file vanished meanwhile) is not whole; and when
// every copy looks whole, which one the command failed on cannot be told,
// so none is. Items written straight to their final names are cleaned: what
// the command made of a cut copy is removed; a move whose source is gone
// got done, and one whose source is still there is not done.
class CCutGroup
{
public:
    CCutGroup();

    // Items [first, end) of sources, with their targets (indexed from
    // first); errors: the command's error text when it failed, empty when
    // it was stopped. The lists must stay until the step is done.
    void start(const std::vector<std::string>& sources, const std::size_t first,
               const std::size_t end, const CTargetSnapshot& targets, const bool staged,
               const bool move, const bool failed, const std::string& errors);
    // Goes on for at most budgetMs milliseconds per item; true once done.
    // What could not be removed is told to the result.
    bool step(const unsigned int budgetMs, COperationResult& result);

    // Once done: the whole items (staged), and the items not done (not
    // staged).
    const std::vector<std::size_t>& getWhole() const;
    std::size_t getNbNotDone() const;

private:
    CCutGroup(const CCutGroup&);
    CCutGroup& operator=(const CCutGroup&);

    const std::vector<std::string>* m_sources;
    const CTargetSnapshot* m_targets;
    std::size_t m_first;
    std::size_t m_end;
    bool m_staged;
    bool m_move;
    bool m_failed;
    std::string m_errors;
    // The item being looked at, and whether its cleaner runs.
    std::size_t m_next;
    bool m_cleaning;
    CCutCleaner m_cleaner;
    std::vector<std::size_t> m_whole;
    std::size_t m_notDone;
};

#endif
