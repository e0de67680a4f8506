#include "COperation.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "Clock_utils.h"

extern char** environ;

namespace
{
// The kernel's limit on one argument: the whole line reaches the shell as
// the one argument after "-c".
const std::size_t kMaxArgument = 131072;
// Room left for the shell's own words and the pointers of the arguments.
const std::size_t kMargin = 4096;
// Time given to the walks in one update, and the pause between two
// measures of the running command.
const unsigned int kWalkBudgetMs = 4;
const long long kMeasureEveryMs = 200;
// Nothing is walked before the operation has run this long: a short one
// shows no progress and should not pay for it.
const long long kMeasureAfterMs = 250;
// Lines of error output kept from the failed commands.
const std::size_t kKeptErrorLines = 16;

using Clock_utils::nowMs;

bool isTransfer(const COperation::T_KIND kind)
{
    return kind == COperation::T_KIND_COPY || kind == COperation::T_KIND_MOVE;
}

// Kinds whose consecutive items share one command.
bool isGrouped(const COperation::T_KIND kind)
{
    return kind != COperation::T_KIND_RENAME && kind != COperation::T_KIND_MKDIR;
}

// The last line of a text that is not empty.
std::string lastLine(const std::string& text)
{
    std::string::size_type end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return std::string();
    const std::string::size_type begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       begin == std::string::npos ? end + 1 : end - begin);
}

// A size in bytes as "du -h" writes it: below 1024 the plain number, else
// the number of the largest unit that keeps it below 1024, rounded up, with
// one decimal below 10.
std::string humanSize(File_utils::T_SIZE bytes)
{
    static const char kUnits[] = "KMGTPE";
    if (bytes < 1024)
    {
        std::ostringstream plain;
        plain << bytes;
        return plain.str();
    }
    // Tenths of the unit, rounded up.
    double value = static_cast<double>(bytes);
    int unit = -1;
    while (value >= 1024 && unit < 5)
    {
        value /= 1024;
        ++unit;
    }
    std::ostringstream text;
    long long tenths = static_cast<long long>(value * 10);
    if (static_cast<double>(tenths) < value * 10)
        ++tenths;
    if (tenths < 100)
    {
        text << tenths / 10 << "." << tenths % 10 << kUnits[unit];
        return text.str();
    }
    long long whole = static_cast<long long>(value);
    if (static_cast<double>(whole) < value)
        ++whole;
    if (whole >= 1024 && unit < 5)
    {
        text << "1.0" << kUnits[unit + 1];
        return text.str();
    }
    text << whole << kUnits[unit];
    return text.str();
}
} // namespace

COperation::COperation(const T_KIND kind, const std::vector<std::string>& paths,
                       const std::string& destination)
    : m_kind(kind), m_paths(paths), m_destination(destination), m_limit(defaultCommandLimit()),
      m_state(T_STATE_RUNNING), m_ask(isTransfer(kind)), m_held(false), m_stopRequested(false),
      m_stopped(false), m_answered(static_cast<std::size_t>(-1)), m_next(0), m_first(0), m_end(0),
      m_nbCommands(0), m_nbFailed(0), m_removedCut(false), m_diskKb(0), m_lastMeasure(0),
      m_startMs(0), m_measured(0)
{
    m_progress.item = 0;
    m_progress.nbItems = paths.size();
    m_progress.name = paths.empty() ? std::string() : File_utils::baseName(paths[0]);
    m_progress.unit = T_UNIT_NONE;
    if (isTransfer(kind))
        m_progress.unit = T_UNIT_BYTES;
    else if (kind == T_KIND_DELETE)
        m_progress.unit = T_UNIT_ENTRIES;
    m_progress.done = 0;
    m_progress.total = paths.size();
    m_progress.totalKnown = m_progress.unit == T_UNIT_NONE;
    m_progress.phase = T_PHASE_RUNNING;
    if (m_progress.unit != T_UNIT_NONE)
        m_totalWalk.start(paths);
    if (paths.empty())
        m_state = T_STATE_DONE;
}

COperation::~COperation()
{
    if (m_job.isRunning())
    {
        stop();
        m_job.wait();
        finishCommand();
    }
}

std::size_t COperation::defaultCommandLimit()
{
    std::size_t environment = 0;
    for (char** variable = environ; variable != NULL && *variable != NULL; ++variable)
        environment += std::char_traits<char>::length(*variable) + 1 + sizeof(char*);
    const long argMax = sysconf(_SC_ARG_MAX);
    std::size_t limit = kMaxArgument - 1;
    if (argMax > 0)
    {
        const std::size_t all = static_cast<std::size_t>(argMax);
        // The shell passes the operands on as arguments of their own, each
        // with its pointer: allow for one pointer per two bytes of the line.
        const std::size_t room =
            all > environment + kMargin ? (all - environment - kMargin) / 2 : 0;
        limit = std::min(limit, room);
    }
    return limit > kMargin ? limit - kMargin : limit;
}

void COperation::setCommandLimit(const std::size_t limit)
{
    m_limit = limit;
}

COperation::T_STATE COperation::getState() const
{
    return m_state;
}

COperation::T_KIND COperation::getKind() const
{
    return m_kind;
}

const COperation::T_PROGRESS& COperation::getProgress() const
{
    return m_progress;
}

const std::string& COperation::getQuestionName() const
{
    return m_questionName;
}

void COperation::hold(const bool held)
{
    m_held = held;
}

void COperation::stop()
{
    if (m_state == T_STATE_DONE)
        return;
    m_stopRequested = true;
    m_stopped = true;
    if (m_job.isRunning())
        m_job.stop();
    else
        m_state = T_STATE_DONE;
}

bool COperation::canStop() const
{
    return m_progress.phase != T_PHASE_SYNCING;
}

void COperation::answer(const T_ANSWER answer)
{
    if (m_state != T_STATE_QUESTION)
        return;
    m_state = T_STATE_RUNNING;
    switch (answer)
    {
    case T_ANSWER_YES:
        m_answered = m_next;
        break;
    case T_ANSWER_YES_TO_ALL:
        m_ask = false;
        break;
    case T_ANSWER_NO:
        ++m_next;
        break;
    default:
        // Cancel: this item and the rest are left alone.
        m_next = m_paths.size();
        break;
    }
    if (m_next >= m_paths.size())
        m_state = T_STATE_DONE;
}

COperation::T_STATE COperation::update()
{
    if (m_state != T_STATE_RUNNING)
        return m_state;
    if (m_startMs == 0)
        m_startMs = nowMs();
    const bool measuring = nowMs() - m_startMs >= kMeasureAfterMs;
    if (measuring && !m_totalWalk.isDone())
    {
        m_totalWalk.step(kWalkBudgetMs);
        if (m_totalWalk.isDone())
        {
            m_progress.total =
                m_progress.unit == T_UNIT_BYTES ? m_totalWalk.getBytes() : m_totalWalk.getEntries();
            m_progress.totalKnown = true;
        }
    }
    if (m_job.isRunning())
    {
        if (!m_job.poll())
        {
            if (measuring)
                measure();
            return m_state;
        }
        finishCommand();
    }
    if (m_stopRequested || m_next >= m_paths.size())
    {
        m_state = T_STATE_DONE;
        if (!m_stopRequested)
            m_progress.done = m_progress.total;
        return m_state;
    }
    if (m_held)
        return m_state;
    if (!startNext())
        m_state = T_STATE_QUESTION;
    return m_state;
}

bool COperation::waitForCommand(const int timeoutMs)
{
    return m_state == T_STATE_RUNNING && m_job.waitForActivity(timeoutMs);
}

std::string COperation::targetOf(const std::size_t index) const
{
    if (m_kind == T_KIND_RENAME)
        return m_destination;
    return File_utils::targetPath(m_destination, File_utils::baseName(m_paths[index]));
}

std::string COperation::commandWords() const
{
    switch (m_kind)
    {
    case T_KIND_COPY:
        return "\\cp -r";
    case T_KIND_MOVE:
    case T_KIND_RENAME:
        return "\\mv";
    case T_KIND_DELETE:
        return "\\rm -rf";
    case T_KIND_MKDIR:
        return "\\mkdir -p";
    case T_KIND_DISK_USED:
    default:
        // One command gives du's own total; several give kilobytes to add.
        if (File_utils::commandLine("du -csh", m_paths).size() <= m_limit)
            return "du -csh";
        return "du -csk";
    }
}

bool COperation::startNext()
{
    const std::size_t first = m_next;
    if (m_ask && m_answered != first && File_utils::pathExists(targetOf(first)))
    {
        m_questionName = File_utils::baseName(m_paths[first]);
        return false;
    }
    // The destination operand closes the line of copy, move and rename.
    std::string tail;
    if (isTransfer(m_kind) || m_kind == T_KIND_RENAME)
        tail = " " + File_utils::shellEscape(m_destination);
    std::string line = commandWords() + " " + File_utils::shellEscape(m_paths[first]);
    std::size_t end = first + 1;
    if (isGrouped(m_kind))
    {
        while (end < m_paths.size())
        {
            const std::string operand = " " + File_utils::shellEscape(m_paths[end]);
            if (line.size() + operand.size() + tail.size() > m_limit)
                break;
            if (m_ask && File_utils::pathExists(targetOf(end)))
                break;
            line += operand;
            ++end;
        }
    }
    line += tail;

    // What the targets looked like, to clean up after a cut.
    m_targets.clear();
    if (isTransfer(m_kind))
    {
        for (std::size_t i = first; i < end; ++i)
        {
            T_TARGET target;
            target.path = targetOf(i);
            CTreeWalk::T_ENTRY entry;
            target.existed = CTreeWalk::entryOf(target.path, entry);
            if (target.existed)
                target.before = CTreeWalk::snapshot(target.path);
            m_targets.push_back(target);
        }
    }

    m_first = first;
    m_end = end;
    m_next = end;
    m_progress.item = first + 1;
    m_progress.name = File_utils::baseName(m_paths[first]);
    ++m_nbCommands;
    m_lastMeasure = 0;
    // A command that cannot even start failed at once.
    if (!m_job.start(line, m_kind == T_KIND_DISK_USED))
        finishCommand();
    return true;
}

void COperation::setSourceTotals(const std::vector<File_utils::T_SIZE>& bytes,
                                 const std::vector<File_utils::T_SIZE>& entries)
{
    if (m_progress.unit == T_UNIT_NONE || bytes.size() != m_paths.size() ||
        entries.size() != m_paths.size())
        return;
    m_givenBytesBefore.assign(1, 0);
    m_givenEntriesBefore.assign(1, 0);
    for (std::size_t i = 0; i < m_paths.size(); ++i)
    {
        m_givenBytesBefore.push_back(m_givenBytesBefore.back() + bytes[i]);
        m_givenEntriesBefore.push_back(m_givenEntriesBefore.back() + entries[i]);
    }
    // The walk of the sources ends before it starts.
    m_totalWalk.start(std::vector<std::string>());
    m_totalWalk.finish();
    m_progress.total =
        m_progress.unit == T_UNIT_BYTES ? m_givenBytesBefore.back() : m_givenEntriesBefore.back();
    m_progress.totalKnown = true;
}

void COperation::measure()
{
    if (m_progress.unit == T_UNIT_NONE)
    {
        m_progress.done = m_first;
        return;
    }
    if (!m_progress.totalKnown)
        return;
    const bool bytes = m_progress.unit == T_UNIT_BYTES;
    const bool given = !m_givenBytesBefore.empty();
    const std::vector<File_utils::T_SIZE>& before =
        bytes ? (given ? m_givenBytesBefore : m_totalWalk.getBytesBefore())
              : (given ? m_givenEntriesBefore : m_totalWalk.getEntriesBefore());
    if (!m_doneWalk.isDone())
    {
        m_doneWalk.step(kWalkBudgetMs);
        return;
    }
    if (m_lastMeasure != 0 && m_measured + 1 < before.size())
    {
        // Everything before the measured item is done; of the item itself,
        // what its target holds (copy, move) or what is gone of it (delete).
        File_utils::T_SIZE done = before[m_measured];
        const File_utils::T_SIZE item = before[m_measured + 1] - before[m_measured];
        if (bytes)
            done += std::min(m_doneWalk.getBytes(), item);
        else if (item > m_doneWalk.getEntries())
            done += item - m_doneWalk.getEntries();
        m_progress.done = std::min(done, m_progress.total);
    }
    if (nowMs() - m_lastMeasure < kMeasureEveryMs)
        return;
    m_lastMeasure = nowMs();
    // A command handles its operands in order: the first item whose target
    // is not there yet (copy, move) or whose path is still there (delete)
    // marks where it is, found by halving.
    std::size_t low = m_first;
    std::size_t high = m_end;
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        const bool reached =
            bytes ? m_targets[middle - m_first].existed || File_utils::pathExists(targetOf(middle))
                  : !File_utils::pathExists(m_paths[middle]);
        if (reached)
            low = middle + 1;
        else
            high = middle;
    }
    if (bytes)
    {
        // The last target that is there is being written.
        m_measured = low > m_first ? low - 1 : m_first;
        m_doneWalk.start(std::vector<std::string>(1, targetOf(m_measured)));
    }
    else
    {
        // The first path still there is being deleted.
        m_measured = low;
        m_doneWalk.start(low < m_end ? std::vector<std::string>(1, m_paths[low])
                                     : std::vector<std::string>());
    }
    m_doneWalk.step(kWalkBudgetMs);
}

void COperation::finishCommand()
{
    const bool stopped = m_job.wasStopped();
    const bool failed = !m_job.succeeded();
    if (m_kind == T_KIND_DISK_USED)
    {
        const std::vector<std::string> words = File_utils::splitWords(lastLine(m_job.getOutput()));
        const std::string total = words.empty() ? std::string() : words[0];
        if (commandWords() == "du -csh")
            m_diskText = total;
        else
            m_diskKb += std::strtoull(total.c_str(), NULL, 10);
    }
    if (!failed && !stopped)
        return;

    // Items that did not get done, told apart where their state shows it.
    std::size_t notDone = 0;
    for (std::size_t i = m_first; i < m_end; ++i)
    {
        bool done = true;
        switch (m_kind)
        {
        case T_KIND_COPY:
            done = CTreeWalk::isWholeCopy(m_paths[i], targetOf(i));
            break;
        case T_KIND_MOVE:
        case T_KIND_RENAME:
            // A move is done when its source is gone.
            done = !File_utils::pathExists(m_paths[i]);
            break;
        case T_KIND_DISK_USED:
            // du fails for a path that is not there.
            done = File_utils::pathExists(m_paths[i]);
            break;
        case T_KIND_DELETE:
        {
            CTreeWalk::T_ENTRY entry;
            done = !CTreeWalk::entryOf(m_paths[i], entry);
            break;
        }
        case T_KIND_MKDIR:
        default:
        {
            CTreeWalk::T_ENTRY entry;
            done = CTreeWalk::entryOf(m_paths[i], entry) && entry.isDir;
            break;
        }
        }
        if (!done)
            ++notDone;
    }
    cleanUp(failed && !stopped);
    if (stopped)
        return;
    m_nbFailed += notDone != 0 ? notDone : m_end - m_first;
    std::istringstream lines(m_job.getErrorText());
    std::string line;
    while (std::getline(lines, line) && m_errorLines.size() < kKeptErrorLines)
    {
        if (!line.empty())
            m_errorLines.push_back(line);
    }
    // A command that said nothing is described by how it ended.
    if ((m_job.getSignal() != 0 || m_job.getErrorText().empty()) &&
        m_errorLines.size() < kKeptErrorLines)
    {
        std::ostringstream text;
        if (m_job.getSignal() != 0)
            text << "ended by signal " << m_job.getSignal();
        else
            text << "exit status " << m_job.getExitStatus();
        m_errorLines.push_back(text.str());
    }
}

void COperation::cleanUp(const bool failed)
{
    if (!isTransfer(m_kind))
        return;
    for (std::size_t i = m_first; i < m_end; ++i)
    {
        const std::string& source = m_paths[i];
        const T_TARGET& target = m_targets[i - m_first];
        // A move that got done, or a copy that is whole, stays. A move whose
        // source has begun to go had its copy made whole before.
        if (m_kind == T_KIND_MOVE && !File_utils::pathExists(source))
            continue;
        if (CTreeWalk::isWholeCopy(source, target.path))
            continue;
        bool removed = false;
        if (!target.existed)
        {
            CTreeWalk::T_ENTRY entry;
            removed = CTreeWalk::entryOf(target.path, entry);
            CTreeWalk::removeTree(target.path);
        }
        else
        {
            // Children come after their parent in the map's order: going
            // backwards removes them first.
            const CTreeWalk::T_SNAPSHOT now = CTreeWalk::snapshot(target.path);
            for (CTreeWalk::T_SNAPSHOT::const_reverse_iterator it = now.rbegin(); it != now.rend();
                 ++it)
            {
                const std::string path =
                    it->first.empty() ? target.path : target.path + "/" + it->first;
                CTreeWalk::T_SNAPSHOT::const_iterator old = target.before.find(it->first);
                if (old == target.before.end())
                {
                    CTreeWalk::removeTree(path);
                    removed = true;
                    continue;
                }
                // A file that was rewritten and does not have its source's
                // size was cut while being written.
                const CTreeWalk::T_ENTRY& was = old->second;
                const CTreeWalk::T_ENTRY& is = it->second;
                if (!is.isFile ||
                    (was.mtimeNs == is.mtimeNs && was.size == is.size && was.inode == is.inode))
                    continue;
                CTreeWalk::T_ENTRY from;
                const std::string sourcePath =
                    it->first.empty() ? source : source + "/" + it->first;
                if (CTreeWalk::entryOf(sourcePath, from) && from.isFile && from.size != is.size)
                {
                    CTreeWalk::removeTree(path);
                    removed = true;
                }
            }
        }
        if (removed && failed)
            m_removedCut = true;
    }
}

std::size_t COperation::getNbItems() const
{
    return m_paths.size();
}

std::size_t COperation::getNbFailed() const
{
    return m_nbFailed;
}

bool COperation::wasStopped() const
{
    return m_stopped;
}

bool COperation::removedCutCopies() const
{
    return m_removedCut;
}

std::vector<std::string> COperation::getErrorLines(const std::size_t max) const
{
    return std::vector<std::string>(m_errorLines.begin(),
                                    m_errorLines.begin() +
                                        static_cast<long>(std::min(max, m_errorLines.size())));
}

std::size_t COperation::getNbCommands() const
{
    return m_nbCommands;
}

std::string COperation::getDiskUsed() const
{
    if (m_kind == T_KIND_DISK_USED && m_nbCommands > 0 && commandWords() == "du -csk")
        return humanSize(m_diskKb * 1024);
    return m_diskText;
}
