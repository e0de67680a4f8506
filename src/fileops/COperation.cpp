#include "COperation.h"

#include "CCommandPlan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Clock_utils.h"

namespace
{
// Time given to the walks in one update, and the pause between two
// measures of the running command.
const unsigned int kWalkBudgetMs = 4;
// Time given in one update to reading the targets before their command.
const unsigned int kSnapshotBudgetMs = 12;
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

const char COperation::kStagePrefix[] = ".commander-tmp-";

COperation::COperation(const T_KIND kind, const std::vector<std::string>& paths,
                       const std::string& destination)
    : m_kind(kind), m_paths(paths), m_destination(destination),
      m_limits(CCommandPlan::systemLimits()), m_state(T_STATE_RUNNING), m_step(T_STEP_IDLE),
      m_ask(isTransfer(kind)), m_held(false), m_stopRequested(false), m_stopped(false),
      m_answered(static_cast<std::size_t>(-1)), m_next(0), m_first(0), m_end(0),
      m_stageFailed(false), m_cleanThenSync(false), m_snapshotIndex(0), m_cutFailed(false),
      m_cleanIndex(0), m_cleaning(false), m_notDone(0), m_syncMs(0), m_synced(false),
      m_nbCommands(0), m_nbRun(0), m_nbFailed(0), m_removedCut(false), m_diskKb(0),
      m_lastMeasure(0), m_startMs(0), m_measured(0)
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
    // What has begun is ended as a stop ends it: cleaned up and written to
    // the device.
    if (m_state == T_STATE_DONE || (m_nbCommands == 0 && !m_job.isRunning()))
        return;
    stop();
    while (update() == T_STATE_RUNNING)
    {
        if (!m_job.waitForActivity(10))
            poll(NULL, 0, 5);
    }
}

std::size_t COperation::defaultCommandLimit()
{
    return CCommandPlan::systemLimits().lineBytes;
}

void COperation::setCommandLimit(const std::size_t limit)
{
    m_limits.lineBytes = limit;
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
    // A pending question is dropped; what ran is written to the device by
    // the next updates.
    m_state = T_STATE_RUNNING;
    // Only a command of the list is cut; removing cut copies and the sources
    // of whole ones runs to its end.
    if (m_job.isRunning() && m_step == T_STEP_COMMAND)
        m_job.stop();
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
    // Cleaning after a cut goes on whatever happens meanwhile.
    if (m_step == T_STEP_CLEAN_CUT && (!continueCleaning() || m_step != T_STEP_IDLE))
        return m_state;
    if (m_step == T_STEP_SNAPSHOT)
    {
        if (m_stopRequested)
            m_step = T_STEP_IDLE;
        else if (!continueSnapshot() || m_job.isRunning())
            return m_state;
    }
    if (m_sync.isRunning())
    {
        if (!m_sync.poll())
            return m_state;
        syncEnded();
    }
    else if (m_job.isRunning())
    {
        if (!m_job.poll())
        {
            if (measuring && m_step == T_STEP_COMMAND)
                measure();
            return m_state;
        }
        finishCommand();
    }
    if (m_step == T_STEP_CLEAN_CUT || m_sync.isRunning() || m_job.isRunning())
        return m_state;
    m_progress.phase = T_PHASE_RUNNING;
    if (m_stopRequested || m_next >= m_paths.size())
    {
        // Whatever ran is written to the device before the end.
        if (m_nbCommands > 0 && !m_synced && m_kind != T_KIND_DISK_USED)
        {
            startSync(T_STEP_SYNC_FINAL, m_changed);
            if (m_sync.isRunning())
                return m_state;
        }
        m_state = T_STATE_DONE;
        m_step = T_STEP_IDLE;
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
        return "\\cp -r --";
    case T_KIND_MOVE:
    case T_KIND_RENAME:
        return "\\mv --";
    case T_KIND_DELETE:
        return "\\rm -rf --";
    case T_KIND_MKDIR:
        return "\\mkdir -p --";
    case T_KIND_DISK_USED:
    default:
    {
        // One command gives du's own total; several give kilobytes to add.
        const CCommandPlan::T_COMMAND all = CCommandPlan::next(
            "du -csh --", m_paths, 0, std::string(), m_limits, [](std::size_t) { return true; });
        return all.end == m_paths.size() ? "du -csh --" : "du -csk --";
    }
    }
}

bool COperation::isStaged(const std::size_t index) const
{
    if (!isTransfer(m_kind))
        return false;
    struct stat source;
    struct stat target;
    if (lstat(m_paths[index].c_str(), &source) != 0)
        return false;
    if (lstat(targetOf(index).c_str(), &target) == 0)
    {
        // A folder merges into an existing one, and a file meets a folder
        // the way the command has it; an item onto itself is refused by
        // the command.
        if (S_ISDIR(target.st_mode) ||
            (target.st_dev == source.st_dev && target.st_ino == source.st_ino))
            return false;
    }
    struct stat destination;
    // A move within one file system is a rename.
    return m_kind == T_KIND_COPY || stat(m_destination.c_str(), &destination) != 0 ||
           destination.st_dev != source.st_dev;
}

std::string COperation::makeStageFolder() const
{
    for (unsigned int n = 0; n < 1000; ++n)
    {
        std::ostringstream name;
        name << kStagePrefix << getpid() << "-" << n;
        const std::string path = File_utils::targetPath(m_destination, name.str());
        if (mkdir(path.c_str(), 0755) == 0)
            return path;
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

bool COperation::startNext()
{
    const std::size_t first = m_next;
    if (m_ask && m_answered != first && File_utils::entryExists(targetOf(first)))
    {
        m_questionName = File_utils::baseName(m_paths[first]);
        return false;
    }
    m_stage.clear();
    const bool staged = isStaged(first);
    if (staged)
        m_stage = makeStageFolder();
    // The destination operand closes the line of copy, move and rename.
    std::string destination;
    if (isTransfer(m_kind) || m_kind == T_KIND_RENAME)
        destination = m_stage.empty() ? m_destination : m_stage;
    // A move to another file system copies; the sources go once the copies
    // have their names.
    const std::string words = m_stage.empty() ? commandWords() : "\\cp -r --";
    const CCommandPlan::T_COMMAND command =
        CCommandPlan::next(words, m_paths, first, destination, m_limits, [&](std::size_t i) {
            return isGrouped(m_kind) && !(m_ask && File_utils::entryExists(targetOf(i))) &&
                   (!isTransfer(m_kind) || isStaged(i) == staged);
        });
    const std::string& line = command.line;
    const std::size_t end = command.end;

    // What the targets looked like, to clean up after a cut.
    m_targets.clear();
    if (isTransfer(m_kind))
    {
        for (std::size_t i = first; i < end; ++i)
        {
            T_TARGET target;
            target.path = targetOf(i);
            target.written =
                m_stage.empty() ? target.path
                                : File_utils::targetPath(m_stage, File_utils::baseName(m_paths[i]));
            CTreeWalk::T_ENTRY entry;
            target.existed = m_stage.empty() && CTreeWalk::entryOf(target.path, entry);
            target.complete = true;
            m_targets.push_back(target);
        }
    }
    // The file systems this command changes.
    if (m_kind != T_KIND_DISK_USED)
    {
        if (isTransfer(m_kind))
            m_changed.push_back(m_destination);
        for (std::size_t i = first; i < end; ++i)
        {
            if (m_kind == T_KIND_MOVE || m_kind == T_KIND_RENAME || m_kind == T_KIND_DELETE ||
                m_kind == T_KIND_MKDIR)
                m_changed.push_back(File_utils::parentPath(m_paths[i]));
        }
        if (m_kind == T_KIND_RENAME)
            m_changed.push_back(File_utils::parentPath(m_destination));
    }

    m_first = first;
    m_end = end;
    m_next = end;
    m_step = T_STEP_COMMAND;
    m_synced = false;
    m_progress.item = first + 1;
    m_progress.name = File_utils::baseName(m_paths[first]);
    ++m_nbCommands;
    m_nbRun += end - first;
    m_lastMeasure = 0;
    m_pendingLine = line;
    m_snapshotIndex = 0;
    m_step = T_STEP_SNAPSHOT;
    continueSnapshot();
    return true;
}

bool COperation::continueSnapshot()
{
    while (m_snapshotIndex < m_targets.size())
    {
        T_TARGET& target = m_targets[m_snapshotIndex];
        if (!target.existed)
        {
            ++m_snapshotIndex;
            continue;
        }
        if (m_snapshotWalk.isDone())
            m_snapshotWalk.startSnapshot(target.path);
        if (!m_snapshotWalk.step(kSnapshotBudgetMs))
            return false;
        m_snapshotWalk.takeSnapshot(target.before);
        target.complete = m_snapshotWalk.isComplete();
        // Ready for the next target.
        m_snapshotWalk.start(std::vector<std::string>());
        m_snapshotWalk.finish();
        ++m_snapshotIndex;
    }
    m_step = T_STEP_COMMAND;
    // A command that cannot even start failed at once.
    if (!m_job.start(m_pendingLine, m_kind == T_KIND_DISK_USED))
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
        const T_TARGET* target = bytes ? &m_targets[middle - m_first] : NULL;
        const bool reached = bytes ? target->existed || File_utils::entryExists(target->written)
                                   : !File_utils::entryExists(m_paths[middle]);
        if (reached)
            low = middle + 1;
        else
            high = middle;
    }
    if (bytes)
    {
        // The last target that is there is being written.
        m_measured = low > m_first ? low - 1 : m_first;
        m_doneWalk.start(std::vector<std::string>(1, m_targets[m_measured - m_first].written));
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

void COperation::addError(const std::string& line)
{
    if (m_errorLines.size() < kKeptErrorLines)
        m_errorLines.push_back(line);
}

void COperation::noteFailure(const std::size_t nbItems)
{
    m_nbFailed += nbItems;
    std::istringstream lines(m_job.getErrorText());
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty())
            addError(line);
    }
    // A command that said nothing is described by how it ended.
    if (m_job.getSignal() != 0 || m_job.getErrorText().empty())
    {
        std::ostringstream text;
        if (m_job.getSignal() != 0)
            text << "ended by signal " << m_job.getSignal();
        else
            text << "exit status " << m_job.getExitStatus();
        addError(text.str());
    }
}

void COperation::finishCommand()
{
    const bool stopped = m_job.wasStopped();
    const bool failed = !m_job.succeeded();
    if (m_step == T_STEP_REMOVE_SOURCES)
    {
        m_step = T_STEP_IDLE;
        if (!failed || stopped)
            return;
        // A move is done when its source is gone.
        std::size_t left = 0;
        for (std::size_t i = 0; i < m_placed.size(); ++i)
        {
            if (File_utils::entryExists(m_paths[m_placed[i]]))
                ++left;
        }
        noteFailure(left != 0 ? left : m_placed.size());
        return;
    }
    if (m_step == T_STEP_CLEAN)
    {
        m_step = T_STEP_IDLE;
        m_progress.phase = T_PHASE_RUNNING;
        if (failed || File_utils::entryExists(m_stage))
            addError("Could not remove " + m_stage);
        else if (m_stageFailed)
            m_removedCut = true;
        m_stage.clear();
        if (m_cleanThenSync)
            startSync(T_STEP_SYNC_PLACED, std::vector<std::string>(1, m_destination));
        return;
    }
    m_step = T_STEP_IDLE;
    if (m_kind == T_KIND_DISK_USED)
    {
        const std::vector<std::string> words = File_utils::splitWords(lastLine(m_job.getOutput()));
        const std::string total = words.empty() ? std::string() : words[0];
        if (commandWords() == "du -csh --")
            m_diskText = total;
        else
            m_diskKb += std::strtoull(total.c_str(), NULL, 10);
    }
    m_cutFailed = failed && !stopped;
    if (!m_stage.empty())
    {
        m_whole.clear();
        if (!failed && !stopped)
        {
            // After a command that succeeded, every copy is whole.
            for (std::size_t i = m_first; i < m_end; ++i)
                m_whole.push_back(i);
            finishStagedCommand();
            return;
        }
        startCleaning();
        return;
    }
    if (!failed && !stopped)
        return;
    if (isTransfer(m_kind))
    {
        startCleaning();
        return;
    }

    // Items that did not get done, told apart where their state shows it.
    std::size_t notDone = 0;
    for (std::size_t i = m_first; i < m_end; ++i)
    {
        bool done = true;
        switch (m_kind)
        {
        case T_KIND_RENAME:
        case T_KIND_DELETE:
            // Done when the path is gone.
            done = !File_utils::entryExists(m_paths[i]);
            break;
        case T_KIND_DISK_USED:
            // du fails for a path that is not there.
            done = File_utils::pathExists(m_paths[i]);
            break;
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
    if (!stopped)
        noteFailure(notDone != 0 ? notDone : m_end - m_first);
}

void COperation::startCleaning()
{
    m_step = T_STEP_CLEAN_CUT;
    m_progress.phase = T_PHASE_CLEANING;
    m_cleanIndex = m_first;
    m_cleaning = false;
    m_notDone = 0;
    continueCleaning();
}

bool COperation::continueCleaning()
{
    const bool staged = !m_stage.empty();
    while (m_cleanIndex < m_end)
    {
        const std::size_t i = m_cleanIndex;
        const std::string& source = m_paths[i];
        const T_TARGET& target = m_targets[i - m_first];
        if (!m_cleaning)
        {
            // A move whose source is gone got done; one whose source has
            // begun to go had its copy made whole before.
            if (m_kind == T_KIND_MOVE && !staged && !File_utils::entryExists(source))
            {
                ++m_cleanIndex;
                continue;
            }
            // The copies in a group's folder are only looked at: what is
            // not whole goes with the folder.
            m_cleaner.start(source, target.written, target.before, target.complete, !staged);
            m_cleaning = true;
        }
        if (!m_cleaner.step(kSnapshotBudgetMs))
            return false;
        m_cleaning = false;
        ++m_cleanIndex;
        if (staged)
        {
            if (m_cleaner.isWhole())
                m_whole.push_back(i);
            continue;
        }
        // A move counts as done only once its source is gone.
        if (!m_cleaner.isWhole() || m_kind == T_KIND_MOVE)
            ++m_notDone;
        if (m_cleaner.wasSkipped())
            addError("Cut copies may remain in " + target.path);
        const std::vector<std::string>& left = m_cleaner.getLeft();
        for (std::size_t n = 0; n < left.size(); ++n)
            addError("Could not remove " + left[n]);
        if (m_cleaner.removedAny() && left.empty() && m_cutFailed)
            m_removedCut = true;
    }
    m_step = T_STEP_IDLE;
    m_progress.phase = T_PHASE_RUNNING;
    if (staged)
        finishStagedCommand();
    else if (m_cutFailed)
        noteFailure(m_notDone != 0 ? m_notDone : m_end - m_first);
    return true;
}

void COperation::finishStagedCommand()
{
    // The copies that are whole get their names once they are on the
    // device; the rest go with the folder.
    m_stageFailed = m_cutFailed;
    if (m_stageFailed)
    {
        const std::size_t notDone = (m_end - m_first) - m_whole.size();
        noteFailure(notDone != 0 ? notDone : m_end - m_first);
    }
    if (m_whole.empty())
    {
        m_cleanThenSync = false;
        dropStageFolder();
        return;
    }
    startSync(T_STEP_SYNC_STAGED, std::vector<std::string>(1, m_stage));
}

void COperation::startSync(const T_STEP step, const std::vector<std::string>& paths)
{
    m_step = step;
    m_progress.phase = T_PHASE_SYNCING;
    m_sync.start(paths);
    if (!m_sync.isRunning())
        syncEnded();
}

void COperation::syncEnded()
{
    m_syncMs += m_sync.getDurationMs();
    const T_STEP step = m_step;
    m_step = T_STEP_IDLE;
    m_progress.phase = T_PHASE_RUNNING;
    if (!m_sync.succeeded())
    {
        addError("Writing to the card failed: " + m_sync.getError());
        if (step == T_STEP_SYNC_STAGED)
        {
            // The copies may not be whole on the device: none gets its name.
            m_nbFailed += m_whole.size();
            m_whole.clear();
            m_stageFailed = true;
            m_cleanThenSync = false;
            dropStageFolder();
            return;
        }
        // What was done may not be on the device.
        if (m_nbFailed == 0)
            m_nbFailed = std::max<std::size_t>(1, m_nbRun);
        if (step == T_STEP_SYNC_PLACED)
            m_placed.clear();
    }
    switch (step)
    {
    case T_STEP_SYNC_STAGED:
        placeStaged();
        m_cleanThenSync = true;
        dropStageFolder();
        if (!m_job.isRunning())
            startSync(T_STEP_SYNC_PLACED, std::vector<std::string>(1, m_destination));
        break;
    case T_STEP_SYNC_PLACED:
        m_synced = true;
        // A move removes its sources only now that the copies are on the
        // device under their names; a stop keeps them.
        if (m_kind == T_KIND_MOVE && !m_placed.empty() && !m_stopRequested)
        {
            std::vector<std::string> sources;
            for (std::size_t i = 0; i < m_placed.size(); ++i)
            {
                sources.push_back(m_paths[m_placed[i]]);
                m_changed.push_back(File_utils::parentPath(m_paths[m_placed[i]]));
            }
            m_step = T_STEP_REMOVE_SOURCES;
            m_synced = false;
            if (!m_job.start(File_utils::commandLine("\\rm -rf --", sources)))
                finishCommand();
        }
        break;
    case T_STEP_SYNC_FINAL:
        m_synced = true;
        break;
    default:
        break;
    }
}

void COperation::placeStaged()
{
    m_placed.clear();
    for (std::size_t n = 0; n < m_whole.size(); ++n)
    {
        const std::size_t i = m_whole[n];
        const T_TARGET& target = m_targets[i - m_first];
        // rename replaces a file, a link (never followed) or one name of a
        // file with other hard links in one step. It cannot put a folder in
        // place of a file or link: that entry goes first.
        struct stat was;
        struct stat copy;
        if (lstat(target.path.c_str(), &was) == 0 && !S_ISDIR(was.st_mode) &&
            lstat(target.written.c_str(), &copy) == 0 && S_ISDIR(copy.st_mode))
            unlink(target.path.c_str());
        if (rename(target.written.c_str(), target.path.c_str()) != 0)
        {
            addError("rename " + target.path + ": " + strerror(errno));
            ++m_nbFailed;
            continue;
        }
        m_placed.push_back(i);
    }
    m_whole.clear();
}

void COperation::dropStageFolder()
{
    // Emptied by the renames: gone at once.
    if (rmdir(m_stage.c_str()) == 0)
    {
        m_stage.clear();
        return;
    }
    // What is left in it was cut: removed by a command, so that a large
    // tree never stops the window loop.
    m_step = T_STEP_CLEAN;
    m_progress.phase = T_PHASE_CLEANING;
    if (!m_job.start(File_utils::commandLine("\\rm -rf --", std::vector<std::string>(1, m_stage))))
        finishCommand();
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

long long COperation::getSyncMs() const
{
    return m_syncMs;
}

std::string COperation::getDiskUsed() const
{
    if (m_kind == T_KIND_DISK_USED && m_nbCommands > 0 && commandWords() == "du -csk --")
        return humanSize(m_diskKb * 1024);
    return m_diskText;
}
