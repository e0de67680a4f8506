/*
 * Snapshots the targets that exist before a command runs, walking them one at a time with a single
 * CTreeWalk within a time budget per call. add() records each target and whether it already
 * stands; read() resumes where the last call stopped.
 */
#include "CTargetSnapshot.h"

#include "Clock_utils.h"

CTargetSnapshot::CTargetSnapshot() : m_next(0) {}

void CTargetSnapshot::clear()
{
    m_targets.clear();
    m_next = 0;
}

void CTargetSnapshot::add(const std::string& path, const std::string& written)
{
    T_TARGET target;
    target.path = path;
    target.written = written.empty() ? path : written;
    CTreeWalk::T_ENTRY entry;
    // Only a target written in place is looked at; a target written elsewhere has existed false
    // and is never snapshotted.
    target.existed = written.empty() && CTreeWalk::entryOf(path, entry);
    target.complete = true;
    m_targets.push_back(target);
}

const CTargetSnapshot::T_TARGET& CTargetSnapshot::operator[](const std::size_t index) const
{
    return m_targets[index];
}

bool CTargetSnapshot::read(const unsigned int budgetMs)
{
    const long long until = Clock_utils::nowMs() + budgetMs;
    while (m_next < m_targets.size())
    {
        T_TARGET& target = m_targets[m_next];
        if (!target.existed)
        {
            ++m_next;
            continue;
        }
        // A walk left unfinished by an earlier call is resumed, not restarted.
        if (m_walk.isDone())
            m_walk.startSnapshot(target.path);
        const long long now = Clock_utils::nowMs();
        // When the budget is spent or the step is unfinished, the same target goes on in the next
        // call.
        if (now >= until || !m_walk.step(static_cast<unsigned int>(until - now)))
            return false;
        m_walk.takeSnapshot(target.before);
        target.complete = m_walk.isComplete();
        // Ready for the next target.
        m_walk.start(std::vector<std::string>());
        m_walk.finish();
        ++m_next;
    }
    return true;
}
