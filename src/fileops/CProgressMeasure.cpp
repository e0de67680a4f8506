/*
 * Measures an operation's progress in bytes or entries through two incremental tree walks. The
 * total comes from m_totalWalk over the sources, stepped by walkTotal, or from per-item amounts
 * passed to setGiven and kept as prefix sums in m_given. Once the total is known, measure finds
 * the command's position by binary search with reached, then walks the current item with
 * m_doneWalk to estimate its partial work.
 */
#include "CProgressMeasure.h"

#include <algorithm>

#include "Clock_utils.h"

// The total walk starts here, so walkTotal can be stepped right away.
CProgressMeasure::CProgressMeasure(const T_AMOUNT amount, const std::vector<std::string>& sources)
    : m_amount(amount), m_nbItems(sources.size()), m_lastLook(0), m_measured(0)
{
    m_totalWalk.start(sources);
}

bool CProgressMeasure::setGiven(const std::vector<File_utils::T_SIZE>& bytes,
                                const std::vector<File_utils::T_SIZE>& entries)
{
    if (bytes.size() != m_nbItems || entries.size() != m_nbItems)
        return false;
    const std::vector<File_utils::T_SIZE>& amounts = m_amount == T_AMOUNT_BYTES ? bytes : entries;
    // Bytes {10, 5, 7} become m_given {0, 10, 15, 22}, so before(2) is 15 and the total is 22.
    m_given.assign(1, 0);
    for (std::size_t i = 0; i < amounts.size(); ++i)
        m_given.push_back(m_given.back() + amounts[i]);
    // The walk of the sources ends before it starts.
    m_totalWalk.start(std::vector<std::string>());
    m_totalWalk.finish();
    return true;
}

bool CProgressMeasure::walkTotal(const unsigned int budgetMs)
{
    return m_totalWalk.step(budgetMs);
}

bool CProgressMeasure::isTotalKnown() const
{
    return m_totalWalk.isDone();
}

File_utils::T_SIZE CProgressMeasure::getTotal() const
{
    if (!m_given.empty())
        return m_given.back();
    return m_amount == T_AMOUNT_BYTES ? m_totalWalk.getBytes() : m_totalWalk.getEntries();
}

File_utils::T_SIZE CProgressMeasure::before(const std::size_t i) const
{
    const std::vector<File_utils::T_SIZE>& before =
        !m_given.empty() ? m_given
                         : (m_amount == T_AMOUNT_BYTES ? m_totalWalk.getBytesBefore()
                                                       : m_totalWalk.getEntriesBefore());
    if (before.empty())
        return 0;
    // An i past the last index is clamped to the last prefix, the full total.
    return before[std::min(i, before.size() - 1)];
}

bool CProgressMeasure::measure(const std::size_t first, const std::size_t end,
                               const std::function<bool(std::size_t)>& reached,
                               const std::function<std::string(std::size_t)>& walked,
                               const unsigned int budgetMs, const long long everyMs,
                               File_utils::T_SIZE& done)
{
    if (!isTotalKnown())
        return false;
    // The walk started by the previous position look must finish before a value is produced; each
    // call advances it by at most budgetMs.
    if (!m_doneWalk.isDone())
    {
        m_doneWalk.step(budgetMs);
        return false;
    }
    const bool bytes = m_amount == T_AMOUNT_BYTES;
    bool measured = false;
    // m_lastLook is 0 until the first look, so the first call never yields a value; the measured
    // item must also lie in [first, end].
    if (m_lastLook != 0 && m_measured >= first && m_measured <= end)
    {
        // Everything before the measured item is done; of the item itself,
        // what its target holds or what is gone of it.
        done = before(m_measured);
        const File_utils::T_SIZE item = before(m_measured + 1) - before(m_measured);
        // Bytes are capped at the item's own size. For entries, an item of 8 entries with 3 still
        // found adds 5. At m_measured == end nothing is added.
        if (m_measured < end && bytes)
            done += std::min(m_doneWalk.getBytes(), item);
        else if (m_measured < end && item > m_doneWalk.getEntries())
            done += item - m_doneWalk.getEntries();
        done = std::min(done, getTotal());
        measured = true;
    }
    const long long now = Clock_utils::nowMs();
    // Between looks the last walk's result is reused.
    if (m_lastLook != 0 && now - m_lastLook < everyMs)
        return measured;
    m_lastLook = now;
    std::size_t low = first;
    std::size_t high = end;
    // Assumes reached is true for a prefix of the items; reached for 0..2 of [0, 6) ends with low
    // 3.
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (reached(middle))
            low = middle + 1;
        else
            high = middle;
    }
    // Bytes: the last target that is there is being written. Entries: the
    // first path still there is being deleted.
    m_measured = bytes ? (low > first ? low - 1 : first) : low;
    // In that example, bytes measure item 2 and entries item 3; at end nothing is walked.
    m_doneWalk.start(m_measured < end ? std::vector<std::string>(1, walked(m_measured))
                                      : std::vector<std::string>());
    // The new walk gets one step now, so a small target may be done by the next call.
    m_doneWalk.step(budgetMs);
    // The value returned was computed from the walk before this look, not from the new position.
    return measured;
}
