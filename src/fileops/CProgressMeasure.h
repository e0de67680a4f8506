#ifndef CPROGRESSMEASURE_H
#define CPROGRESSMEASURE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "CTreeWalk.h"
#include "File_utils.h"

// The measure step of an operation: the total amount of its sources and
// how much of it the running command has done, both found by walks that go
// a little at a time (CTreeWalk), never all at once.
//
// The total is the bytes of the sources' regular files (copy, move) or
// their entries (delete), walked here or given by whoever walked them
// already. The running command handles its operands in order, so the first
// item it has not reached marks where it is (found by halving); what is
// done is everything before that item's predecessor plus, of the item being
// worked on, what its target holds (bytes) or what is gone of it (entries).
class CProgressMeasure
{
public:
    enum T_AMOUNT
    {
        T_AMOUNT_BYTES = 0,
        T_AMOUNT_ENTRIES
    };

    CProgressMeasure(const T_AMOUNT amount, const std::vector<std::string>& sources);

    // Per-item totals measured elsewhere (CTreeWalk's way); lists of
    // another length than the sources are ignored (false).
    bool setGiven(const std::vector<File_utils::T_SIZE>& bytes,
                  const std::vector<File_utils::T_SIZE>& entries);

    // Walks the sources for at most budgetMs milliseconds; true once the
    // total is known.
    bool walkTotal(const unsigned int budgetMs);
    bool isTotalKnown() const;
    File_utils::T_SIZE getTotal() const;
    // Once the total is known: the amount of the items before item i (of
    // all of them for i = the number of items).
    File_utils::T_SIZE before(const std::size_t i) const;

    // One step of measuring the command that runs items [first, end):
    // reached(i) tells whether the command got to item i, walked(i) is what
    // to walk of it (its target for bytes, its path for entries). Walks for
    // at most budgetMs milliseconds and looks for the position again at
    // most every everyMs. True, with the amount done, when there is a value.
    bool measure(const std::size_t first, const std::size_t end,
                 const std::function<bool(std::size_t)>& reached,
                 const std::function<std::string(std::size_t)>& walked, const unsigned int budgetMs,
                 const long long everyMs, File_utils::T_SIZE& done);

private:
    CProgressMeasure(const CProgressMeasure&);
    CProgressMeasure& operator=(const CProgressMeasure&);

    const T_AMOUNT m_amount;
    const std::size_t m_nbItems;
    CTreeWalk m_totalWalk;
    // Given totals: the amounts before each item and after the last;
    // empty when the sources are walked here.
    std::vector<File_utils::T_SIZE> m_given;
    CTreeWalk m_doneWalk;
    long long m_lastLook;
    // Item whose target (or path) m_doneWalk measures.
    std::size_t m_measured;
};

#endif
