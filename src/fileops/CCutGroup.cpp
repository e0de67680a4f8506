/*
 * Looks at the items from first to end one at a time, giving each a turn with a single CCutCleaner
 * that may need several step() calls. m_next and m_cleaning keep the place between calls, so an
 * item that is half done resumes instead of starting over. Staged groups only collect whole
 * indexes; the others count what is not done and report leftovers to the result.
 */
#include "CCutGroup.h"

#include "COperationResult.h"
#include "File_utils.h"

CCutGroup::CCutGroup()
    : m_sources(NULL), m_targets(NULL), m_first(0), m_end(0), m_staged(false), m_move(false),
      m_failed(false), m_next(0), m_cleaning(false), m_notDone(0)
{
}

void CCutGroup::start(const std::vector<std::string>& sources, const std::size_t first,
                      const std::size_t end, const CTargetSnapshot& targets, const bool staged,
                      const bool move, const bool failed, const std::string& errors)
{
    m_sources = &sources;
    m_targets = &targets;
    m_first = first;
    m_end = end;
    m_staged = staged;
    m_move = move;
    m_failed = failed;
    m_errors = errors;
    m_next = first;
    m_cleaning = false;
    m_whole.clear();
    m_notDone = 0;
}

bool CCutGroup::step(const unsigned int budgetMs, COperationResult& result)
{
    while (m_next < m_end)
    {
        const std::size_t i = m_next;
        const std::string& source = (*m_sources)[i];
        const CTargetSnapshot::T_TARGET& target = (*m_targets)[i - m_first];
        if (!m_cleaning)
        {
            // A move whose source is gone got done; one whose source has
            // begun to go had its copy made whole before.
            if (m_move && !m_staged && !File_utils::entryExists(source))
            {
                ++m_next;
                continue;
            }
            // Staged items pass clean false, so their cleaner only judges whether the copy is
            // whole and removes nothing.
            m_cleaner.start(source, target.written, target.before, target.complete, !m_staged);
            m_cleaning = true;
        }
        // The budget covers only the current item; on false, m_cleaning stays set so the next call
        // goes on with the same item.
        if (!m_cleaner.step(budgetMs))
            return false;
        m_cleaning = false;
        ++m_next;
        if (m_staged)
        {
            if (m_cleaner.isWhole() && !(m_failed && COperationResult::namesPath(m_errors, source)))
                m_whole.push_back(i);
            continue;
        }
        // A move counts as done only once its source is gone.
        if (!m_cleaner.isWhole() || m_move)
            ++m_notDone;
        if (m_cleaner.wasSkipped())
            result.addError("Cut copies may remain in " + target.path);
        const std::vector<std::string>& left = m_cleaner.getLeft();
        for (std::size_t n = 0; n < left.size(); ++n)
            result.addError("Could not remove " + left[n]);
        if (m_cleaner.removedAny() && left.empty() && m_failed)
            result.noteRemovedCut();
    }
    // For example, when three staged items are all judged whole after a failure, the list is
    // emptied, because the failing item cannot be told apart.
    if (m_staged && m_failed && m_whole.size() == m_end - m_first)
        m_whole.clear();
    return true;
}

const std::vector<std::size_t>& CCutGroup::getWhole() const
{
    return m_whole;
}

std::size_t CCutGroup::getNbNotDone() const
{
    return m_notDone;
}
