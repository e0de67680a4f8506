#ifndef COPERATION_H
#define COPERATION_H

#include <cstddef>
#include <string>
#include <vector>

#include "CCommandJob.h"
#include "CCommandPlan.h"
#include "CCutGroup.h"
#include "CExtraction.h"
#include "CFileSystem.h"
#include "COperationResult.h"
#include "CProgressMeasure.h"
#include "CStage.h"
#include "CSyncJob.h"
#include "CTargetSnapshot.h"
#include "CTreeWalk.h"
#include "File_utils.h"

// One file operation on a list of items (copy, move, rename, delete, make
// directory, disk used, extraction of an archive), run as shell commands
// through CCommandJob, one command at a time, without ever blocking its
// owner. An extraction is one item, the archive: its tool fills the group's
// temporary folder (CExtraction says how and which entries are placed),
// and what it made is placed as a copy's items are, or removed whole after
// a stop or a failure.
//
// The command words are the program's usual ones, each followed by "--"
// ("\cp -r --", "\mv --", "\rm -rf --", "\mkdir -p --", "du -csh --"),
// every path absolute and escaped by File_utils::shellEscape. Consecutive
// items that raise no question share one command (the same words with
// several operands) as long as the line stays under the system's argument
// limit.
//
// Use, in the window loop (see Operation_utils::run for the real one):
//
//     COperation operation(COperation::T_KIND_COPY, sources, destination);
//     while (operation.update() != COperation::T_STATE_DONE)
//         if (operation.getState() == COperation::T_STATE_QUESTION)
//             operation.answer(askOverwrite(operation.getQuestionName()));
//         else
//             waitForTheNextFrame();
//     report(operation.getNbFailed(), operation.getErrorLines(4));
//
// Copy and move ask before an item replaces an entry of the same name in the
// destination (a link, even a dangling one, counts as an entry): update()
// returns T_STATE_QUESTION just before that item would run, and the owner
// answers. "Yes to all" ends the questions for the rest of the list, "No"
// skips the item, "Cancel" skips it and ends the list.
//
// The life of one group of items is a short sequence of named steps, each
// a unit of its own, ordered by one state machine here (T_STEP):
//
//   plan      the next command and its items (CCommandPlan), after the
//             overwrite question when one is due;
//   stage     a copy's temporary folder is made (CStage);
//   snapshot  existing targets of items that go straight to their final
//             names are read, to tell later what a cut command made;
//   run       the command (CCommandJob), measured as it goes
//             (CProgressMeasure);
//   clean     after a stop or a failure, what the command cut is found and
//             removed (CCutCleaner);
//   sync      the copies are written to the device (CSyncJob);
//   place     they get their final names (CStage), the folder is dropped,
//             and the names are written to the device;
//   remove    a move removes the sources whose copies got their names.
//
// Everything these steps change on the file systems goes through one
// CFileSystem, which the tests may replace to see the events in order and
// fail any of them.
//
// Durability. Nothing is done before it is on the device: an operation that
// ran a command writes the file systems it changed (CSyncJob, phase
// T_PHASE_SYNCING, which cannot be stopped) before its state becomes
// T_STATE_DONE, whether it succeeded, failed or was stopped.
//
// Copies under a temporary name. A copy, and a move to another file system,
// writes its group of items into a folder of its own in the destination
// (kStagePrefix followed by the process id and a number), writes the file
// system, renames each whole item to its final name (replacing the entry
// there, be it a file, a link or a file with other hard links: the entry is
// replaced, never written through), and writes the file system again; a move
// removes its sources only then. A folder copied onto a folder of the same
// name merges into it the same way, entry by entry (CStage): every file
// there ends old or wholly new; an entry that meets one of the other kind
// (a file where a folder is) is not replaced and is reported, and a move
// keeps the whole source of such an item. A final name therefore never
// holds a cut copy, even after a power cut, and an overwritten entry keeps
// its old content until the new one is whole. The folder is removed when
// the group ends in any way; a power cut leaves it as an ordinary folder.
// Items that go straight to their final name, as the commands do it: an
// item whose target is the item itself (the command refuses it), a move
// within one file system (a rename already; a folder onto a folder of the
// same name is refused by mv), and everything when the folder cannot be
// made.
//
// Stop and failure. stop() ends the running command and removes what its cut
// items had made: a group's folder with everything in it, or, for items that
// went straight to their final name, entries that did not exist before the
// command started and a file that was cut while being written (its size
// differs from its source's). Items of the command that are whole stay, as
// do items of earlier commands; later items do not start. A move whose copy
// was cut keeps its source whole. A failed command (exit status not 0, or
// ended by a signal) is cleaned the same way and the operation goes on with
// the next command. In a failed copy command, an item whose copy looks whole
// but that the command's errors name (a source file vanished meanwhile) is
// not placed and counts as failed; when none can be told apart, none is
// placed. A stop never cuts the steps after the command: the cleaning, the
// placing, the removal of the folder or of a move's sources, the syncs.
class COperation
{
public:
    enum T_KIND
    {
        // paths: the sources; destination: the directory they go into.
        T_KIND_COPY = 0,
        T_KIND_MOVE,
        // paths: the one old full path; destination: the new full path.
        T_KIND_RENAME,
        // paths: the entries to delete.
        T_KIND_DELETE,
        // paths: the one directory to create, with missing parents.
        T_KIND_MKDIR,
        // paths: the entries whose disk use is measured.
        T_KIND_DISK_USED,
        // paths: the one archive; destination: the directory its entries
        // go into. Set up by setExtraction; the archive is extracted into a
        // temporary folder there and its entries placed as a copy's are.
        T_KIND_EXTRACT
    };

    enum T_STATE
    {
        // A command runs, or the next one starts at the next update().
        T_STATE_RUNNING = 0,
        // The next item's overwrite question must be answered first.
        T_STATE_QUESTION,
        // Every item was handled, skipped, or the operation was stopped.
        T_STATE_DONE
    };

    // Answers to the overwrite question of copy and move.
    enum T_ANSWER
    {
        T_ANSWER_YES = 0,
        T_ANSWER_YES_TO_ALL,
        T_ANSWER_NO,
        T_ANSWER_CANCEL
    };

    // What the amounts of the progress count.
    enum T_UNIT
    {
        // Nothing worth counting (rename, make directory, a move inside one
        // file system, disk used): the progress is the item count.
        T_UNIT_NONE = 0,
        T_UNIT_BYTES,
        T_UNIT_ENTRIES
    };

    // What the operation is busy with while its state is T_STATE_RUNNING.
    enum T_PHASE
    {
        // Commands run (or wait for the overwrite question).
        T_PHASE_RUNNING = 0,
        // Removing what a stopped or failed command cut, a little at a time.
        T_PHASE_CLEANING,
        // Writing the changes to the device before the operation is done;
        // this cannot be stopped.
        T_PHASE_SYNCING
    };

    struct T_PROGRESS
    {
        // 1-based number of the first item of the running command (of the
        // last one once done), and the number of items.
        std::size_t item;
        std::size_t nbItems;
        // Base name of that item.
        std::string name;
        T_UNIT unit;
        // Amount done and total; the total is known once the sources have
        // been walked (walked a little every update, never all at once).
        File_utils::T_SIZE done;
        File_utils::T_SIZE total;
        bool totalKnown;
        T_PHASE phase;
    };

    COperation(const T_KIND kind, const std::vector<std::string>& paths,
               const std::string& destination = std::string(),
               CFileSystem& fileSystem = CFileSystem::system());
    // A command still running is stopped and cleaned up, blocking.
    ~COperation();

    // Largest command line in bytes. The default comes from the system's
    // limit on one argument (the line reaches the shell as one) and on all
    // arguments together; the arguments of the command the shell starts are
    // counted as well (CCommandPlan). A line holds at least one item
    // whatever the limit.
    void setCommandLimit(const std::size_t limit);
    static std::size_t defaultCommandLimit();

    // Drives the operation: starts the next command when none runs (unless
    // held), polls the running one, walks a little of the trees it measures.
    // Never blocks for long. Returns the state.
    T_STATE update();
    T_STATE getState() const;

    // Sleeps until the running command (or the sync that writes the changes
    // to the device) writes something or ends, for at most timeoutMs
    // milliseconds, so that the owner can use the rest of a
    // frame to start the next command at once; false when there is nothing
    // to wait on.
    bool waitForCommand(const int timeoutMs);

    // In T_STATE_QUESTION: the name of the item whose overwrite question must
    // be asked now, and the answer, which ends the question.
    const std::string& getQuestionName() const;
    void answer(const T_ANSWER answer);

    // While held, no new command starts; the running one goes on. Used while
    // the user is asked whether to stop.
    void hold(const bool held);

    // Ends the running command and cleans up after it (see above); no later
    // item starts. The state becomes T_STATE_DONE once the command has ended,
    // which update() finds out. Stopping a finished operation does nothing.
    void stop();
    // False while the changes are written to the device: a stop asked for
    // then is remembered and acted on once they are, and starts nothing.
    bool canStop() const;

    // Per-item totals of the sources (bytes of their regular files, and
    // entries, links not followed, as CTreeWalk counts them), measured by
    // whoever already walked them (the check before a copy or move). Called
    // before the first update(), it spares the operation its own walk of
    // the sources; lists of another length than the items are ignored.
    void setSourceTotals(const std::vector<File_utils::T_SIZE>& bytes,
                         const std::vector<File_utils::T_SIZE>& entries);

    // What an extraction runs and places; called before the first update().
    void setExtraction(const CExtraction& extraction) { m_extraction = extraction; }

    T_KIND getKind() const;
    const T_PROGRESS& getProgress() const;

    // Names of the folders that copies are written into before they get
    // their final names begin with this.
    static const char kStagePrefix[];

    // Results, once done.
    std::size_t getNbItems() const;
    // Items that failed: those of a failed command that are not whole at
    // their destination (or, for delete, still there); all items of a failed
    // command when none of them can be told apart.
    std::size_t getNbFailed() const;
    bool wasStopped() const;
    // True when cut copies were removed after a failure.
    bool removedCutCopies() const;
    // The first lines the failed commands wrote on their standard error, at
    // most max of them.
    std::vector<std::string> getErrorLines(const std::size_t max) const;
    // Number of commands started.
    std::size_t getNbCommands() const;
    // Time spent writing the changes to the device, in milliseconds.
    long long getSyncMs() const;
    // Disk used: the total as "du -csh" writes it for the paths, empty when
    // it printed nothing.
    std::string getDiskUsed() const;

private:
    COperation(const COperation&);
    COperation& operator=(const COperation&);

    // The one state machine: the step that runs now.
    enum T_STEP
    {
        // Between groups: the next is planned, or the end comes.
        T_STEP_PLAN = 0,
        // The targets that exist are read before their command starts.
        T_STEP_SNAPSHOT,
        // A command of the list runs.
        T_STEP_RUN,
        // After a cut command: which copies are whole, and the removal of
        // what the command made of the others (CCutCleaner).
        T_STEP_CLEAN,
        // The whole copies of a group's folder are written to the device.
        T_STEP_SYNC_STAGED,
        // They get their final names.
        T_STEP_PLACE,
        // The group's folder, with what is left in it, is removed.
        T_STEP_DROP,
        // The final names are written to the device.
        T_STEP_SYNC_PLACED,
        // A move removes the sources of the copies that got their names.
        T_STEP_REMOVE_SOURCES,
        // Everything the operation changed is written to the device.
        T_STEP_SYNC_FINAL,
        T_STEP_DONE
    };

    // The steps, in their order; each ends by choosing the next one.
    void plan();
    void snapshot();
    void run();
    void clean();
    void afterStagedRun();
    void place();
    void drop();
    void removeSources();
    void syncEnded();

    // Enters a step; the phase shown follows from it.
    void enter(const T_STEP step);
    void startSync(const T_STEP step, const std::vector<std::string>& paths);
    void startCommand(const std::string& line);
    // True when the item goes through the group's folder.
    bool isStaged(const std::size_t index) const;
    // The items of the running command that are not done, after it failed.
    std::size_t countNotDone() const;
    void noteChanged(const std::string& folder);
    void measure();
    // The progress counts at least the items run to their end.
    void showDone();
    std::string targetOf(const std::size_t index) const;
    std::string commandWords() const;

    const T_KIND m_kind;
    const std::vector<std::string> m_paths;
    const std::string m_destination;
    CFileSystem& m_fileSystem;
    CCommandPlan::T_LIMITS m_limits;
    // The destination's file system, asked once.
    mutable bool m_destinationKnown;
    mutable Check_utils::T_FS m_destinationFs;
    T_STEP m_step;
    // The next item's overwrite question waits for its answer.
    bool m_question;
    bool m_ask;
    bool m_held;
    bool m_stopped;
    // Item whose question is pending, and an item the answer let through.
    std::string m_questionName;
    std::size_t m_answered;
    // Next item to handle, and the items [m_first, m_end) of the running
    // command.
    std::size_t m_next;
    std::size_t m_first;
    std::size_t m_end;
    CTargetSnapshot m_targets;
    CExtraction m_extraction;
    // The running group's folder (not made when its items go straight to
    // their final names), the items whole in it, and those placed.
    CStage m_stage;
    std::vector<std::size_t> m_whole;
    std::vector<std::size_t> m_placed;
    // After the folder is dropped, the final names are written; what the
    // drop removes was cut.
    bool m_syncAfterDrop;
    bool m_dropRemovesCut;
    // The command that starts once the targets are read.
    std::string m_pendingLine;
    // The cut command failed (rather than being stopped), and the step that
    // cleans after it.
    bool m_cutFailed;
    CCutGroup m_cutGroup;
    // Folders on the file systems the operation changed, and whether all
    // of them were written since the last command.
    std::vector<std::string> m_changed;
    bool m_synced;
    CCommandJob m_job;
    CSyncJob m_sync;
    long long m_syncMs;
    std::size_t m_nbCommands;
    std::size_t m_nbRun;
    COperationResult m_result;
    // Items before this one were all run to their end.
    std::size_t m_doneThrough;
    CProgressMeasure m_measure;
    // Clock of the first update, in milliseconds.
    long long m_startMs;
    T_PROGRESS m_progress;
};

#endif
