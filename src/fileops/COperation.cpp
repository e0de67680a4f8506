#include "COperation.h"

#include <algorithm>
#include <poll.h>
#include <sys/stat.h>

#include "Clock_utils.h"
#include "OperationKind_utils.h"

namespace
{
// Time given to the walks in one update, and the pause between two
// measures of the running command.
const unsigned int kWalkBudgetMs = 4;
// Time given in one update to reading the targets before their command,
// to cleaning after a cut one and to placing copies.
const unsigned int kStepBudgetMs = 12;
const long long kMeasureEveryMs = 200;
// Nothing is walked before the operation has run this long: a short one
// shows no progress and should not pay for it.
const long long kMeasureAfterMs = 250;

using Clock_utils::nowMs;
using OperationKind_utils::isGrouped;
using OperationKind_utils::isTransfer;
using OperationKind_utils::unitOf;
} // namespace

const char COperation::kStagePrefix[] = ".commander-tmp-";

COperation::COperation(const T_KIND kind, const std::vector<std::string>& paths,
                       const std::string& destination, CFileSystem& fileSystem)
    : m_kind(kind), m_paths(paths), m_destination(destination), m_fileSystem(fileSystem),
      m_limits(CCommandPlan::systemLimits()), m_destinationKnown(false),
      m_step(paths.empty() ? T_STEP_DONE : T_STEP_PLAN), m_question(false), m_ask(isTransfer(kind)),
      m_held(false), m_stopped(false), m_answered(static_cast<std::size_t>(-1)), m_next(0),
      m_first(0), m_end(0), m_stage(fileSystem), m_syncAfterDrop(false), m_dropRemovesCut(false),
      m_cutFailed(false), m_synced(true), m_syncMs(0), m_nbCommands(0), m_nbRun(0),
      m_doneThrough(0), m_measure(kind == T_KIND_DELETE ? CProgressMeasure::T_AMOUNT_ENTRIES
                                                        : CProgressMeasure::T_AMOUNT_BYTES,
                                  unitOf(kind) == T_UNIT_NONE ? std::vector<std::string>() : paths),
      m_startMs(0)
{
    m_progress.item = 0;
    m_progress.nbItems = paths.size();
    m_progress.name = paths.empty() ? std::string() : File_utils::baseName(paths[0]);
    m_progress.unit = unitOf(kind);
    m_progress.done = 0;
    m_progress.total = paths.size();
    m_progress.totalKnown = m_progress.unit == T_UNIT_NONE;
    m_progress.phase = T_PHASE_RUNNING;
}

COperation::~COperation()
{
    // What has begun is ended as a stop ends it: cleaned up and written to
    // the device.
    if (m_step == T_STEP_DONE || m_nbCommands == 0)
        return;
    stop();
    while (update() == T_STATE_RUNNING)
    {
        if (!waitForCommand(10))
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
    if (m_step == T_STEP_DONE)
        return T_STATE_DONE;
    return m_question ? T_STATE_QUESTION : T_STATE_RUNNING;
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
    if (m_step == T_STEP_DONE)
        return;
    m_stopped = true;
    // A pending question is dropped; what ran is written to the device by
    // the next updates.
    m_question = false;
    // Only a command of the list is cut; the steps after it run to their
    // end.
    if (m_step == T_STEP_RUN && m_job.isRunning())
        m_job.stop();
}

bool COperation::canStop() const
{
    return m_progress.phase != T_PHASE_SYNCING;
}

void COperation::answer(const T_ANSWER answer)
{
    if (!m_question)
        return;
    m_question = false;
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

bool COperation::waitForCommand(const int timeoutMs)
{
    // While the changes are written to the device, the sync is what runs.
    return getState() == T_STATE_RUNNING && (m_sync.isRunning() ? m_sync.waitForActivity(timeoutMs)
                                                                : m_job.waitForActivity(timeoutMs));
}

void COperation::enter(const T_STEP step)
{
    m_step = step;
    const bool syncing =
        step == T_STEP_SYNC_STAGED || step == T_STEP_SYNC_PLACED || step == T_STEP_SYNC_FINAL;
    const bool cleaning = step == T_STEP_CLEAN || step == T_STEP_DROP;
    m_progress.phase = syncing ? T_PHASE_SYNCING : cleaning ? T_PHASE_CLEANING : T_PHASE_RUNNING;
}

COperation::T_STATE COperation::update()
{
    if (getState() != T_STATE_RUNNING)
        return getState();
    if (m_startMs == 0)
        m_startMs = nowMs();
    const bool measuring = nowMs() - m_startMs >= kMeasureAfterMs;
    if (measuring && !m_progress.totalKnown && m_measure.walkTotal(kWalkBudgetMs))
    {
        m_progress.total = m_measure.getTotal();
        m_progress.totalKnown = true;
        showDone();
    }
    // Each step either waits (and the update ends) or enters the next one,
    // which gets its turn at once.
    for (T_STEP step = T_STEP_DONE; step != m_step && getState() == T_STATE_RUNNING;)
    {
        step = m_step;
        switch (step)
        {
        case T_STEP_PLAN:
            plan();
            break;
        case T_STEP_SNAPSHOT:
            snapshot();
            break;
        case T_STEP_RUN:
            if (!m_job.isRunning() || m_job.poll())
                run();
            else if (measuring)
                measure();
            break;
        case T_STEP_CLEAN:
            clean();
            break;
        case T_STEP_PLACE:
            place();
            break;
        case T_STEP_DROP:
            drop();
            break;
        case T_STEP_REMOVE_SOURCES:
            if (!m_job.isRunning() || m_job.poll())
                removeSources();
            break;
        case T_STEP_SYNC_STAGED:
        case T_STEP_SYNC_PLACED:
        case T_STEP_SYNC_FINAL:
            if (!m_sync.isRunning() || m_sync.poll())
                syncEnded();
            break;
        case T_STEP_DONE:
            break;
        }
    }
    return getState();
}

// Plan: the end, a question, or the next group.
void COperation::plan()
{
    if (m_stopped || m_next >= m_paths.size())
    {
        // Whatever ran is written to the device before the end.
        if (!m_synced && m_kind != T_KIND_DISK_USED)
        {
            startSync(T_STEP_SYNC_FINAL, m_changed);
            return;
        }
        if (!m_stopped)
            m_progress.done = m_progress.total;
        enter(T_STEP_DONE);
        return;
    }
    if (m_held)
        return;
    const std::size_t first = m_next;
    if (m_ask && m_answered != first && File_utils::entryExists(targetOf(first)))
    {
        m_questionName = File_utils::baseName(m_paths[first]);
        m_question = true;
        return;
    }
    // Stage: a copy's group goes through a folder of its own.
    const bool staged = isStaged(first);
    if (staged)
        m_stage.make(m_destination);
    const bool inStage = m_stage.isMade();
    // An archive is never extracted straight into the destination.
    if (m_kind == T_KIND_EXTRACT && !inStage)
    {
        m_extraction.noFolder(m_destination, m_result);
        m_next = m_paths.size();
        return;
    }
    // The destination operand closes the line of copy, move and rename; a
    // move to another file system copies, and the sources go once the
    // copies have their names.
    std::string destination;
    if (isTransfer(m_kind) || m_kind == T_KIND_RENAME)
        destination = inStage ? m_stage.getPath() : m_destination;
    const CCommandPlan::T_COMMAND command =
        CCommandPlan::next(inStage ? "\\cp -r --" : commandWords(), m_paths, first, destination,
                           m_limits, [&](std::size_t i) {
                               return isGrouped(m_kind) &&
                                      !(m_ask && File_utils::entryExists(targetOf(i))) &&
                                      (!isTransfer(m_kind) || isStaged(i) == staged);
                           });

    m_targets.clear();
    for (std::size_t i = first; isTransfer(m_kind) && i < command.end; ++i)
        m_targets.add(targetOf(i), inStage ? m_stage.writtenPath(m_paths[i]) : std::string());
    // An extraction has done what its temporary folder holds.
    if (m_kind == T_KIND_EXTRACT)
        m_targets.add(m_destination, m_stage.getPath());
    // The file systems this command changes.
    if (isTransfer(m_kind) || m_kind == T_KIND_EXTRACT)
        noteChanged(m_destination);
    for (std::size_t i = first;
         i < command.end && m_kind != T_KIND_COPY && m_kind != T_KIND_EXTRACT; ++i)
        noteChanged(File_utils::parentPath(m_paths[i]));
    if (m_kind == T_KIND_RENAME)
        noteChanged(File_utils::parentPath(m_destination));

    m_first = first;
    m_end = command.end;
    m_next = command.end;
    m_synced = m_kind == T_KIND_DISK_USED;
    m_progress.item = first + 1;
    m_progress.name = File_utils::baseName(m_paths[first]);
    ++m_nbCommands;
    m_nbRun += m_end - m_first;
    m_pendingLine =
        m_kind == T_KIND_EXTRACT ? m_extraction.commandLine(m_stage.getPath()) : command.line;
    enter(T_STEP_SNAPSHOT);
}

// Snapshot: the existing targets, a little at a time, then the command.
void COperation::snapshot()
{
    if (m_stopped)
    {
        // The command does not start; its folder goes.
        m_syncAfterDrop = false;
        enter(T_STEP_DROP);
        return;
    }
    if (!m_targets.read(kStepBudgetMs))
        return;
    startCommand(m_pendingLine);
    enter(T_STEP_RUN);
}

void COperation::startCommand(const std::string& line)
{
    // A command that cannot even start has failed at once; its step sees
    // the job ended.
    m_fileSystem.startCommand(m_job, line, m_kind == T_KIND_DISK_USED);
}

// Run: the command ended; what it did decides the next step.
void COperation::run()
{
    const bool stopped = m_job.wasStopped();
    const bool failed = !m_job.succeeded();
    if (m_kind == T_KIND_DISK_USED)
        m_result.addDiskUsed(m_job.getOutput(), commandWords() == "du -csk --");
    m_cutFailed = failed && !stopped;
    m_dropRemovesCut = m_cutFailed;
    if (!failed)
    {
        m_doneThrough = m_end;
        showDone();
    }
    if (m_kind == T_KIND_EXTRACT)
    {
        // Only an archive extracted whole gets its entries placed.
        m_whole.clear();
        if (!failed)
            m_extraction.addTargets(m_stage.getPath(), m_destination, m_targets, m_whole, m_result);
        afterStagedRun();
        return;
    }
    if (!failed && m_stage.isMade())
    {
        // After a command that succeeded, every copy is whole.
        m_whole.clear();
        for (std::size_t i = m_first; i < m_end; ++i)
            m_whole.push_back(i);
        afterStagedRun();
        return;
    }
    if (failed && isTransfer(m_kind))
    {
        m_cutGroup.start(m_paths, m_first, m_end, m_targets, m_stage.isMade(),
                         m_kind == T_KIND_MOVE, m_cutFailed,
                         m_cutFailed ? m_job.getErrorText() : std::string());
        enter(T_STEP_CLEAN);
        return;
    }
    if (failed && !stopped)
    {
        const std::size_t notDone = countNotDone();
        m_result.noteFailure(m_job, notDone != 0 ? notDone : m_end - m_first);
    }
    enter(T_STEP_PLAN);
}

std::size_t COperation::countNotDone() const
{
    std::size_t notDone = 0;
    for (std::size_t i = m_first; i < m_end; ++i)
    {
        if (!OperationKind_utils::isDoneAfterFailure(m_kind, m_paths[i]))
            ++notDone;
    }
    return notDone;
}

// Clean: the items of a cut command one by one, a little at a time.
void COperation::clean()
{
    if (!m_cutGroup.step(kStepBudgetMs, m_result))
        return;
    if (m_stage.isMade())
    {
        m_whole = m_cutGroup.getWhole();
        afterStagedRun();
        return;
    }
    const std::size_t notDone = m_cutGroup.getNbNotDone();
    if (m_cutFailed)
        m_result.noteFailure(m_job, notDone != 0 ? notDone : m_end - m_first);
    enter(T_STEP_PLAN);
}

// After a staged command: the whole copies are written to the device, or
// the folder goes at once when none is.
void COperation::afterStagedRun()
{
    if (m_cutFailed)
    {
        const std::size_t notDone = (m_end - m_first) - m_whole.size();
        m_result.noteFailure(m_job, notDone != 0 ? notDone : m_end - m_first);
    }
    if (m_whole.empty())
    {
        m_syncAfterDrop = false;
        enter(T_STEP_DROP);
        return;
    }
    startSync(T_STEP_SYNC_STAGED, std::vector<std::string>(1, m_stage.getPath()));
}

// Place: the whole copies get their final names, a little at a time.
void COperation::place()
{
    if (!m_stage.place(kStepBudgetMs))
        return;
    m_placed.clear();
    const std::vector<std::size_t>& placed = m_stage.getPlaced();
    for (std::size_t n = 0; n < placed.size(); ++n)
        m_placed.push_back(m_whole[placed[n]]);
    const std::vector<std::string>& problems = m_stage.getProblems();
    for (std::size_t n = 0; n < problems.size(); ++n)
        m_result.addError(problems[n]);
    // An archive is one item, whatever number of entries it placed.
    const std::size_t notPlaced = m_whole.size() - m_placed.size();
    m_result.addFailed(m_kind != T_KIND_EXTRACT ? notPlaced : notPlaced != 0 && getNbFailed() == 0);
    m_whole.clear();
    m_syncAfterDrop = true;
    enter(T_STEP_DROP);
}

// Drop: the group's folder goes, at once when empty, else by a command so
// that a large tree never stops the window loop.
void COperation::drop()
{
    if (m_job.isRunning())
    {
        if (!m_job.poll())
            return;
        if (!m_job.succeeded() || File_utils::entryExists(m_stage.getPath()))
            m_result.addError("Could not remove " + m_stage.getPath());
        else if (m_dropRemovesCut)
            m_result.noteRemovedCut();
        m_stage.forget();
    }
    else if (!m_stage.drop())
    {
        startCommand(
            File_utils::commandLine("\\rm -rf --", std::vector<std::string>(1, m_stage.getPath())));
        return;
    }
    if (m_syncAfterDrop)
        startSync(T_STEP_SYNC_PLACED, std::vector<std::string>(1, m_destination));
    else
        enter(T_STEP_PLAN);
}

// Remove: a move's sources went (or not) once their copies were placed.
void COperation::removeSources()
{
    if (!m_job.succeeded())
    {
        // A move is done when its source is gone.
        std::size_t left = 0;
        for (std::size_t i = 0; i < m_placed.size(); ++i)
        {
            if (File_utils::entryExists(m_paths[m_placed[i]]))
                ++left;
        }
        m_result.noteFailure(m_job, left != 0 ? left : m_placed.size());
    }
    enter(T_STEP_PLAN);
}

void COperation::startSync(const T_STEP step, const std::vector<std::string>& paths)
{
    enter(step);
    m_fileSystem.startSync(m_sync, paths);
}

// Sync: what was written is on the device (or not); the step that asked
// for it decides what follows.
void COperation::syncEnded()
{
    m_syncMs += m_sync.getDurationMs();
    const T_STEP step = m_step;
    const bool written = m_sync.succeeded();
    if (!written)
    {
        m_result.addError("Writing to the card failed: " + m_sync.getError());
        // What was done may not be on the device.
        if (step != T_STEP_SYNC_STAGED && m_result.getNbFailed() == 0)
            m_result.addFailed(std::max<std::size_t>(1, m_nbRun));
    }
    switch (step)
    {
    case T_STEP_SYNC_STAGED:
        if (!written)
        {
            // The copies may not be whole on the device: none gets its name.
            m_result.addFailed(m_whole.size());
            m_whole.clear();
            m_dropRemovesCut = true;
            m_syncAfterDrop = false;
            enter(T_STEP_DROP);
            break;
        }
        {
            std::vector<CStage::T_ITEM> items;
            for (std::size_t n = 0; n < m_whole.size(); ++n)
            {
                const CTargetSnapshot::T_TARGET& target = m_targets[m_whole[n] - m_first];
                const CStage::T_ITEM item = {target.written, target.path};
                items.push_back(item);
            }
            m_stage.startPlacing(items);
        }
        enter(T_STEP_PLACE);
        break;
    case T_STEP_SYNC_PLACED:
        m_synced = written;
        if (!written)
            m_placed.clear();
        // A move removes its sources only now that the copies are on the
        // device under their names; a stop keeps them.
        if (m_kind == T_KIND_MOVE && !m_placed.empty() && !m_stopped)
        {
            std::vector<std::string> sources;
            for (std::size_t i = 0; i < m_placed.size(); ++i)
            {
                sources.push_back(m_paths[m_placed[i]]);
                noteChanged(File_utils::parentPath(m_paths[m_placed[i]]));
            }
            m_synced = false;
            enter(T_STEP_REMOVE_SOURCES);
            startCommand(File_utils::commandLine("\\rm -rf --", sources));
            break;
        }
        enter(T_STEP_PLAN);
        break;
    default:
        m_synced = true;
        enter(T_STEP_PLAN);
        break;
    }
}

std::string COperation::targetOf(const std::size_t index) const
{
    if (m_kind == T_KIND_RENAME)
        return m_destination;
    return File_utils::targetPath(m_destination, File_utils::baseName(m_paths[index]));
}

std::string COperation::commandWords() const
{
    return OperationKind_utils::commandWords(m_kind, m_paths, m_limits);
}

bool COperation::isStaged(const std::size_t index) const
{
    // An extraction always is; other kinds than copy and move never.
    if (!isTransfer(m_kind))
        return m_kind == T_KIND_EXTRACT;
    struct stat source;
    struct stat target;
    if (lstat(m_paths[index].c_str(), &source) != 0)
        return false;
    // An item onto itself is refused by the command.
    if (lstat(targetOf(index).c_str(), &target) == 0 && target.st_dev == source.st_dev &&
        target.st_ino == source.st_ino)
        return false;
    // A move within one file system is a rename.
    if (!m_destinationKnown)
    {
        m_destinationFs = m_fileSystem.fileSystemOf(m_destination);
        m_destinationKnown = true;
    }
    return m_kind == T_KIND_COPY || !m_destinationFs.valid ||
           m_destinationFs.device != source.st_dev;
}

void COperation::noteChanged(const std::string& folder)
{
    if (std::find(m_changed.begin(), m_changed.end(), folder) == m_changed.end())
        m_changed.push_back(folder);
}

void COperation::showDone()
{
    if (m_progress.unit == T_UNIT_NONE)
        m_progress.done = m_doneThrough;
    else if (m_progress.totalKnown)
        m_progress.done = std::max(m_progress.done, m_measure.before(m_doneThrough));
}

void COperation::setSourceTotals(const std::vector<File_utils::T_SIZE>& bytes,
                                 const std::vector<File_utils::T_SIZE>& entries)
{
    if (m_progress.unit == T_UNIT_NONE || !m_measure.setGiven(bytes, entries))
        return;
    m_progress.total = m_measure.getTotal();
    m_progress.totalKnown = true;
}

void COperation::measure()
{
    if (m_progress.unit == T_UNIT_NONE)
    {
        m_progress.done = m_first;
        return;
    }
    const bool bytes = m_progress.unit == T_UNIT_BYTES;
    // A copy has reached an item whose target is there; a delete one whose
    // path is gone.
    m_measure.measure(
        m_first, m_end,
        [&](std::size_t i) {
            if (!bytes)
                return !File_utils::entryExists(m_paths[i]);
            const CTargetSnapshot::T_TARGET& target = m_targets[i - m_first];
            return target.existed || File_utils::entryExists(target.written);
        },
        [&](std::size_t i) { return bytes ? m_targets[i - m_first].written : m_paths[i]; },
        kWalkBudgetMs, kMeasureEveryMs, m_progress.done);
}

std::size_t COperation::getNbItems() const
{
    return m_paths.size();
}

std::size_t COperation::getNbFailed() const
{
    return m_result.getNbFailed();
}

bool COperation::wasStopped() const
{
    return m_stopped;
}

bool COperation::removedCutCopies() const
{
    return m_result.removedCut();
}

std::vector<std::string> COperation::getErrorLines(const std::size_t max) const
{
    return m_result.getErrorLines(max);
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
    return m_result.getDiskUsed(m_kind == T_KIND_DISK_USED && m_nbCommands > 0 &&
                                commandWords() == "du -csk --");
}
