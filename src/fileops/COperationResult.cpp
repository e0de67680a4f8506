/*
 * Collects what an operation reports when it ends: a count of failed items, a capped list of error
 * lines, a flag for removed cut copies and a disk-used total. noteFailure turns a finished
 * command's standard error into error lines and adds its item count, while addError keeps only the
 * first kKeptLines lines from all sources. addDiskUsed reads the first word of the last non-empty
 * line of du output, and getDiskUsed must be asked with the same summed flag used to add it.
 */
#include "COperationResult.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "CCommandJob.h"

namespace
{
// The last line of a text that is not empty.
std::string lastLine(const std::string& text)
{
    // Trailing newlines are skipped: for "a\nb\n\n", end is 2 and begin is 1, giving "b". An empty
    // or all-newline text gives "".
    std::string::size_type end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return std::string();
    const std::string::size_type begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       begin == std::string::npos ? end + 1 : end - begin);
}
} // namespace

COperationResult::COperationResult() : m_nbFailed(0), m_removedCut(false), m_diskKb(0) {}

void COperationResult::addError(const std::string& line)
{
    // Lines past the cap are dropped silently, so the report holds only the earliest ones.
    if (m_errorLines.size() < kKeptLines)
        m_errorLines.push_back(line);
}

void COperationResult::noteFailure(const CCommandJob& job, const std::size_t nbItems)
{
    m_nbFailed += nbItems;
    std::istringstream lines(job.getErrorText());
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty())
            addError(line);
    }
    // A command that said nothing is described by how it ended.
    if (job.getSignal() != 0 || job.getErrorText().empty())
    {
        std::ostringstream text;
        // A signal is reported even when the command also wrote errors; the exit status appears
        // only when it wrote nothing.
        if (job.getSignal() != 0)
            text << "ended by signal " << job.getSignal();
        else
            text << "exit status " << job.getExitStatus();
        addError(text.str());
    }
}

void COperationResult::addFailed(const std::size_t nbItems)
{
    m_nbFailed += nbItems;
}

std::size_t COperationResult::getNbFailed() const
{
    return m_nbFailed;
}

void COperationResult::noteRemovedCut()
{
    m_removedCut = true;
}

bool COperationResult::removedCut() const
{
    return m_removedCut;
}

std::vector<std::string> COperationResult::getErrorLines(const std::size_t max) const
{
    // A max above the kept count is clamped, so asking for 100 returns at most kKeptLines lines.
    return std::vector<std::string>(m_errorLines.begin(),
                                    m_errorLines.begin() +
                                        static_cast<long>(std::min(max, m_errorLines.size())));
}

void COperationResult::addDiskUsed(const std::string& output, const bool summed)
{
    const std::vector<std::string> words = File_utils::splitWords(lastLine(output));
    const std::string total = words.empty() ? std::string() : words[0];
    // strtoull stops at the first non-digit, so an empty or non-numeric total adds 0; in text mode
    // it is stored as it is, even when empty.
    if (summed)
        m_diskKb += std::strtoull(total.c_str(), NULL, 10);
    else
        m_diskText = total;
}

std::string COperationResult::getDiskUsed(const bool summed) const
{
    // The summed kilobytes are turned back into bytes before formatting.
    return summed ? File_utils::humanSize(m_diskKb * 1024) : m_diskText;
}

bool COperationResult::namesPath(const std::string& errors, const std::string& path)
{
    // Searching again one character past each match also finds overlapping occurrences.
    for (std::string::size_type at = errors.find(path); at != std::string::npos;
         at = errors.find(path, at + 1))
    {
        const std::string::size_type after = at + path.size();
        // A match counts only at the end of the text or before one of / ' " : newline or space;
        // for "/a/b", "/a/bc" does not match but "/a/b/c" does.
        if (after == errors.size() || std::strchr("/'\":\n ", errors[after]) != NULL)
            return true;
    }
    return false;
}
