// The steps of an operation as the file system sees them, in order, through
// a file system that records every event and can fail any of them: nothing
// gets its final name before it is on the device, no source goes before
// its copy is there under its name, and each failure is said and loses
// nothing.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

#include "COperation.h"
#include "RecordingFileSystem.h"
#include "SlowCommand.h"
#include "TestSupport.h"

using TestSupport::exists;
using TestSupport::makeDir;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace
{
typedef std::vector<std::string> T_TEXTS;

// Updates the operation until the condition holds or it is done (answering
// every question "Yes"); false when it ended before the condition held.
bool driveUntil(COperation& operation, const std::function<bool()>& condition)
{
    // There are at most 600000 passes, each waiting at least 1 ms unless a question or the end
    // came. A stuck operation thus fails after ten minutes or more instead of hanging. The
    // condition is checked before each update and again at done.
    for (long pass = 0; pass < 600000; ++pass)
    {
        if (condition())
            return true;
        const COperation::T_STATE state = operation.update();
        if (state == COperation::T_STATE_QUESTION)
            operation.answer(COperation::T_ANSWER_YES);
        else if (state == COperation::T_STATE_DONE)
            return condition();
        else
            poll(NULL, 0, 1);
    }
    return false;
}

void drive(COperation& operation)
{
    driveUntil(operation, [&] { return operation.getState() == COperation::T_STATE_DONE; });
}

std::string errorsOf(const COperation& operation)
{
    // Each line is joined with a line feed after it, so one find can look for a message in any of
    // them.
    std::string text;
    for (const std::string& line : operation.getErrorLines(16))
        text += line + "\n";
    return text;
}

class OperationEvents : public testing::Test
{
protected:
    // m_root is declared before m_fs, m_src and m_dst, so it already exists when they are built
    // from its path.
    OperationEvents() : m_fs(m_root.path()), m_src(m_root / "src"), m_dst(m_root / "dst")
    {
        makeDir(m_src);
        makeDir(m_dst);
    }

    TempDir m_root;
    TempDir m_tools;
    RecordingFileSystem m_fs;
    const std::string m_src;
    const std::string m_dst;
};

// What each row prepares: a new file, a file over an old one, or a folder
// merged into its namesake.
enum T_ITEM
{
    T_ITEM_NEW = 0,
    T_ITEM_OVER,
    T_ITEM_MERGE
};

// Each row runs one copy or move of src/a into dst through a fresh recording file system and
// compares the whole event list. The rows show the order kept: the copy is synced in the temporary
// folder before any rename gives it its final name. A move's rm of the source comes only after the
// sync that follows the renames. When a sync or rename fails, the old content stays, the temporary
// folder goes and a move keeps its source. If the folder cannot be made, cp goes straight into
// dst.
TEST_F(OperationEvents, EachStepInItsOrderAndEachFailureSaidWithNothingLost)
{
    // Expected events name paths from the test's root, with <tmp> for the temporary folder.
    const std::string kCopy = "run \\cp -r -- /src/a /dst/<tmp>";
    const struct
    {
        const char* what;
        COperation::T_KIND kind;
        T_ITEM item;
        // The event that fails: kind, which one, errno (negative: signal).
        const char* failKind;
        // Which occurrence of failKind fails, counting from 1; 0 fails nothing.
        int nth;
        int error;
        T_TEXTS events;
        std::size_t nbFailed;
        // Must appear somewhere in the error lines; an empty text matches any.
        const char* errorText;
        // Content at /dst/a (the file, or the merged folder's file a).
        const char* after;
        bool sourceKept;
    } cases[] = {
        {"a copy: written, synced, renamed, synced",
         COperation::T_KIND_COPY,
         T_ITEM_NEW,
         "",
         0,
         0,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rename /dst/<tmp>/a /dst/a",
          "rmdir /dst/<tmp>", "sync /dst"},
         0,
         "",
         "new",
         true},
        {"a move across file systems: the source goes after the second sync",
         COperation::T_KIND_MOVE,
         T_ITEM_OVER,
         "",
         0,
         0,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rename /dst/<tmp>/a /dst/a",
          "rmdir /dst/<tmp>", "sync /dst", "run \\rm -rf -- /src/a", "sync /dst /src"},
         0,
         "",
         "new",
         false},
        {"a merge: file by file over the old ones, the new folder whole",
         COperation::T_KIND_COPY,
         T_ITEM_MERGE,
         "",
         0,
         0,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rename /dst/<tmp>/a/a /dst/a/a",
          "rename /dst/<tmp>/a/sub /dst/a/sub", "rmdir /dst/<tmp>", "run \\rm -rf -- /dst/<tmp>",
          "sync /dst"},
         0,
         "",
         "new",
         true},
        {"the copy's sync fails: nothing gets its name",
         COperation::T_KIND_COPY,
         T_ITEM_OVER,
         "sync",
         1,
         EIO,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rmdir /dst/<tmp>",
          "run \\rm -rf -- /dst/<tmp>", "sync /dst"},
         1,
         strerror(EIO),
         "old",
         true},
        {"the copy's sync is killed: the signal is said",
         COperation::T_KIND_COPY,
         T_ITEM_OVER,
         "sync",
         1,
         -SIGKILL,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rmdir /dst/<tmp>",
          "run \\rm -rf -- /dst/<tmp>", "sync /dst"},
         1,
         "ended by signal 9 (Killed)",
         "old",
         true},
        {"the rename fails: the old file stays",
         COperation::T_KIND_COPY,
         T_ITEM_OVER,
         "rename",
         1,
         EACCES,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rename /dst/<tmp>/a /dst/a",
          "rmdir /dst/<tmp>", "run \\rm -rf -- /dst/<tmp>", "sync /dst"},
         1,
         "a not replaced (Permission denied)",
         "old",
         true},
        {"a merge whose second rename fails: the rest is placed, the source kept",
         COperation::T_KIND_MOVE,
         T_ITEM_MERGE,
         "rename",
         2,
         EACCES,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rename /dst/<tmp>/a/a /dst/a/a",
          "rename /dst/<tmp>/a/sub /dst/a/sub", "rmdir /dst/<tmp>", "run \\rm -rf -- /dst/<tmp>",
          "sync /dst"},
         1,
         "a/sub not replaced (Permission denied)",
         "new",
         true},
        {"a move whose second sync fails keeps its source",
         COperation::T_KIND_MOVE,
         T_ITEM_NEW,
         "sync",
         2,
         EIO,
         {"mkdir /dst/<tmp>", kCopy, "sync /dst/<tmp>", "rename /dst/<tmp>/a /dst/a",
          "rmdir /dst/<tmp>", "sync /dst", "sync /dst /src"},
         1,
         "Writing to the card failed: ",
         "new",
         true},
        {"the folder cannot be made: the copy goes straight, then one sync",
         COperation::T_KIND_COPY,
         T_ITEM_NEW,
         "mkdir",
         1,
         EACCES,
         {"mkdir /dst/<tmp>", "run \\cp -r -- /src/a /dst", "sync /dst"},
         0,
         "",
         "new",
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir root;
        RecordingFileSystem fs(root.path());
        // Every row sets elsewhere, and the move rows then expect a copy and an rm instead of a
        // single rename.
        fs.elsewhere = true;
        if (c.nth != 0)
            fs.fail(c.failKind, c.nth, c.error);
        const std::string src = root / "src";
        const std::string dst = root / "dst";
        makeDir(src);
        makeDir(dst);
        std::string file = "a";
        // For a merge, src/a and dst/a are both folders. dst/a holds keep, which nothing replaces,
        // and sub exists only in the source, so it is renamed whole.
        if (c.item == T_ITEM_MERGE)
        {
            makeDir(src + "/a");
            makeDir(src + "/a/sub");
            writeFile(src + "/a/sub/x", "x");
            makeDir(dst + "/a");
            writeFile(dst + "/a/keep", "mine");
            file = "a/a";
        }
        // The file under test holds "new" in the source and, unless the item is new, "old" at its
        // place in dst, so the content read at the end shows which one won.
        writeFile(src + "/" + file, "new");
        if (c.item != T_ITEM_NEW)
            writeFile(dst + "/" + file, "old");

        COperation operation(c.kind, {src + "/a"}, dst, fs);
        drive(operation);
        ASSERT_EQ(COperation::T_STATE_DONE, operation.getState());
        EXPECT_EQ(c.events, fs.events());
        EXPECT_EQ(c.nbFailed, operation.getNbFailed());
        // find of an empty errorText gives 0, so rows without an error check only the count.
        EXPECT_NE(std::string::npos, errorsOf(operation).find(c.errorText)) << errorsOf(operation);
        EXPECT_EQ(c.after, readFile(dst + "/" + file));
        EXPECT_EQ(c.sourceKept, exists(src + "/" + file));
        if (c.item == T_ITEM_MERGE)
        {
            EXPECT_EQ("mine", readFile(dst + "/a/keep")) << "an old file nothing replaces stays";
        }
        EXPECT_EQ(T_TEXTS({c.item == T_ITEM_NEW && !exists(dst + "/a") ? "" : "a"}),
                  TestSupport::listDir(dst))
            << "no temporary folder left";
    }
}

TEST_F(OperationEvents, AStopDuringTheRemovalStepsLetsThemEnd)
{
    // The removal of a move's sources, and of a folder that a failed rename
    // left full: each waits in the stand-in of rm while the stop comes.
    for (const bool sources : {true, false})
    {
        SCOPED_TRACE(sources ? "the sources" : "the temporary folder");
        TempDir root;
        RecordingFileSystem fs(root.path());
        fs.elsewhere = true;
        // Without sources, the first rename fails, leaving the temporary folder full so that rm
        // must clear it.
        if (!sources)
            fs.fail("rename", 1, EACCES);
        makeDir(root / "src");
        makeDir(root / "dst");
        writeFile(root / "src/a", "new");
        TempDir tools;
        SlowCommand slow(tools.path(), "rm", SlowCommand::T_MODE_WAIT);
        COperation operation(sources ? COperation::T_KIND_MOVE : COperation::T_KIND_COPY,
                             {root / "src/a"}, root / "dst", fs);
        // Driving stops once rm reports it is waiting, so the stop lands during the removal.
        ASSERT_TRUE(driveUntil(operation, [&] { return slow.waitReady(0); }));
        // The stop comes before rm is released, and the operation must still reach done with the
        // removal finished.
        operation.stop();
        slow.go();
        drive(operation);
        EXPECT_TRUE(operation.wasStopped());
        // The move counts no failure; the copy counts its failed rename.
        EXPECT_EQ(sources ? 0u : 1u, operation.getNbFailed());
        // For the move the source must be gone; for the copy this check always passes.
        EXPECT_FALSE(exists(root / "src/a") && sources) << "the source went";
        EXPECT_EQ(T_TEXTS(sources ? 1 : 0, "a"), TestSupport::listDir(root / "dst"))
            << "no temporary folder left";
        // The last sync covers dst ("sync /dst /src" for a move shares the first 9 characters), so
        // the stop skipped no final sync.
        EXPECT_EQ("sync /dst", fs.eventsOf("sync").back().substr(0, 9));
    }
}

TEST_F(OperationEvents, WhileWritingToTheCardTheProgressIsTheTotalAfterAPartialMeasure)
{
    // With 400000 bytes, this SlowCommand's cp stops between steps, leaving a partly written copy
    // for the measure to see.
    writeFile(m_src + "/a", std::string(400000, 'x'));
    SlowCommand slow(m_tools.path(), "cp", SlowCommand::T_MODE_CHUNKS, 4);
    COperation operation(COperation::T_KIND_COPY, {m_src + "/a"}, m_dst, m_fs);
    // This is a reference, so each read below sees the values as the operation updates them.
    const COperation::T_PROGRESS& progress = operation.getProgress();
    // The measure sees the first piece of the copy, then the copy ends.
    ASSERT_TRUE(driveUntil(operation, [&] { return slow.waitReady(0); }));
    ASSERT_TRUE(driveUntil(operation, [&] {
        return progress.totalKnown && progress.done > 0 && progress.done < progress.total;
    }));
    slow.go();
    // cp is released each time it waits again, until the operation reaches the syncing phase.
    ASSERT_TRUE(driveUntil(operation, [&] {
        if (slow.waitReady(0))
            slow.go();
        return progress.phase == COperation::T_PHASE_SYNCING;
    }));
    EXPECT_EQ(progress.total, progress.done) << "the bar is full while the card is written";
    drive(operation);
    // After the end, done still equals total, and total is the file's size.
    EXPECT_EQ(progress.total, progress.done);
    EXPECT_EQ(400000u, progress.total);
}
} // namespace
