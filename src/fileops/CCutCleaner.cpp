/*
 * Drives one item through stages: start() begins a walk of the source, step() finishes it and then
 * walks the target with the same CTreeWalk, compare() judges the copy and lists what to remove,
 * and later step() calls remove those entries. All progress is kept in members, so the owner calls
 * step() each frame until it returns true, and start() must come first. The before snapshot is
 * read through a pointer until the stage is done.
 */
#include "CCutCleaner.h"

#include <unistd.h>

#include "CFrameBudget.h"
#include "Clock_utils.h"

namespace
{
using Clock_utils::nowMs;

// The facts that tell a file the command rewrote.
bool touched(const CTreeWalk::T_ENTRY& was, const CTreeWalk::T_ENTRY& is)
{
    // Any one of modification time, size or inode differing counts as rewritten; an untouched file
    // whose size differs from its source's is left alone.
    return was.mtimeNs != is.mtimeNs || was.size != is.size || was.inode != is.inode;
}
} // namespace

CCutCleaner::CCutCleaner()
    : m_stage(T_STAGE_DONE), m_before(NULL), m_beforeComplete(true), m_clean(false),
      m_nextDoomed(0), m_whole(false), m_removed(false), m_skipped(false)
{
}

void CCutCleaner::start(const std::string& source, const std::string& target,
                        const CTreeWalk::T_SNAPSHOT& before, const bool beforeComplete,
                        const bool clean)
{
    m_source = source;
    m_target = target;
    m_before = &before;
    m_beforeComplete = beforeComplete;
    m_clean = clean;
    m_sourceTree.clear();
    m_targetTree.clear();
    m_doomed.clear();
    m_nextDoomed = 0;
    m_whole = false;
    m_removed = false;
    m_skipped = false;
    m_left.clear();
    m_stage = T_STAGE_SOURCE;
    m_walk.startSnapshot(source);
}

bool CCutCleaner::step(const unsigned int budgetMs)
{
    const long long end = nowMs() + budgetMs;
    while (m_stage == T_STAGE_SOURCE || m_stage == T_STAGE_TARGET)
    {
        const long long now = nowMs();
        // When no time is left or the walk has not finished, the stage stays put, so the next call
        // resumes the same walk.
        if (now >= end || !m_walk.step(static_cast<unsigned int>(end - now)))
            return false;
        if (m_stage == T_STAGE_SOURCE)
        {
            m_walk.takeSnapshot(m_sourceTree);
            m_stage = T_STAGE_TARGET;
            m_walk.startSnapshot(m_target);
            continue;
        }
        m_walk.takeSnapshot(m_targetTree);
        compare();
    }
    if (m_stage != T_STAGE_REMOVE)
        return true;
    // Removing, one entry at a time.
    const long long now = nowMs();
    if (now >= end)
        return false;
    CFrameBudget budget(static_cast<unsigned int>(end - now), 32);
    while (m_nextDoomed < m_doomed.size())
    {
        if (budget.spent())
            return false;
        const std::string& relative = m_doomed[m_nextDoomed++];
        const std::string path = relative.empty() ? m_target : m_target + "/" + relative;
        const bool isDir = m_targetTree[relative].isDir;
        // A failed rmdir, such as on a folder still holding an entry that was not listed, puts the
        // path in m_left, and removal goes on with the others.
        if ((isDir ? rmdir(path.c_str()) : unlink(path.c_str())) == 0)
            m_removed = true;
        else
            m_left.push_back(path);
    }
    m_stage = T_STAGE_DONE;
    return true;
}

void CCutCleaner::compare()
{
    // Whole: every entry of the source is at the target with the same
    // kind, files with the same size.
    m_whole = !m_sourceTree.empty();
    for (CTreeWalk::T_SNAPSHOT::const_iterator it = m_sourceTree.begin();
         it != m_sourceTree.end() && m_whole; ++it)
    {
        CTreeWalk::T_SNAPSHOT::const_iterator copy = m_targetTree.find(it->first);
        m_whole = copy != m_targetTree.end() && copy->second.isDir == it->second.isDir &&
                  copy->second.isFile == it->second.isFile &&
                  (!it->second.isFile || copy->second.size == it->second.size);
    }
    if (m_whole || !m_clean)
    {
        m_stage = T_STAGE_DONE;
        return;
    }
    if (!m_beforeComplete)
    {
        m_skipped = true;
        m_stage = T_STAGE_DONE;
        return;
    }
    // Children come after their parent in the map's order: going backwards
    // lists them first.
    for (CTreeWalk::T_SNAPSHOT::const_reverse_iterator it = m_targetTree.rbegin();
         it != m_targetTree.rend(); ++it)
    {
        CTreeWalk::T_SNAPSHOT::const_iterator from = m_sourceTree.find(it->first);
        if (from == m_sourceTree.end())
            continue;
        CTreeWalk::T_SNAPSHOT::const_iterator old = m_before->find(it->first);
        // A path missing from the before snapshot was made by the command. For example, when
        // before holds only a/x, a new a/y is listed, while a/x is listed only when it was
        // rewritten and its size differs from the source's.
        const bool made = old == m_before->end();
        const bool cut = !made && it->second.isFile && from->second.isFile &&
                         touched(old->second, it->second) && from->second.size != it->second.size;
        if (made || cut)
            m_doomed.push_back(it->first);
    }
    m_stage = T_STAGE_REMOVE;
}

bool CCutCleaner::isDone() const
{
    return m_stage == T_STAGE_DONE;
}

bool CCutCleaner::isWhole() const
{
    return m_whole;
}

bool CCutCleaner::removedAny() const
{
    return m_removed;
}

const std::vector<std::string>& CCutCleaner::getLeft() const
{
    return m_left;
}

bool CCutCleaner::wasSkipped() const
{
    return m_skipped;
}
