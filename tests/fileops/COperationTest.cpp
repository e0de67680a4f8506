// The operation engine with real commands on real temporary trees: grouping
// under the argument limit, overwrite questions between commands, stop and
// failure with their clean-up, progress, and the child process itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

#include "CCommandJob.h"
#include "COperation.h"
#include "ChildProcess.h"
#include "File_utils.h"
#include "SlowCommand.h"
#include "TestSupport.h"
#include "TreeListing.h"

using TestSupport::exists;
using TestSupport::makeDir;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;
using TreeListing::T_LISTING;

namespace
{
// The answers drive gives, in order, one for each question the operation asks.
typedef std::vector<COperation::T_ANSWER> T_ANSWERS;

// Drives the operation as the window loop does, one update per pass, until
// it is done or needs an answer that the list does not hold; the passes
// are paced by a millisecond so that the loop does not spin.
COperation::T_STATE drive(COperation& operation, T_ANSWERS answers = T_ANSWERS())
{
    // There are at most 600000 passes, each paced by a poll of about a millisecond, so a hung
    // command ends the loop. The current state is then returned, and the caller's ASSERT fails
    // instead of waiting for ever.
    for (long pass = 0; pass < 600000; ++pass)
    {
        const COperation::T_STATE state = operation.update();
        if (state == COperation::T_STATE_DONE)
            return state;
        if (state == COperation::T_STATE_QUESTION)
        {
            // With no answer left, drive returns the question so that the test can check
            // getQuestionName and answer it itself.
            if (answers.empty())
                return state;
            operation.answer(answers.front());
            answers.erase(answers.begin());
            // After an answer there is no pause: the next update acts on it at once.
            continue;
        }
        poll(NULL, 0, 1);
    }
    return operation.getState();
}

// Drives the operation until the condition holds; false when it ended first.
bool driveUntil(COperation& operation, const std::function<bool()>& condition)
{
    for (long pass = 0; pass < 600000; ++pass)
    {
        if (condition())
            return true;
        // Once update reports anything but running, whether done or a question, the condition gets
        // a last look, because that final update may have made it true.
        if (operation.update() != COperation::T_STATE_RUNNING)
            return condition();
        poll(NULL, 0, 1);
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class Operation : public testing::Test
{
protected:
    Operation() : m_src(m_root / "src"), m_dst(m_root / "dst"), m_tools(m_toolsDir.path())
    {
        makeDir(m_src);
        makeDir(m_dst);
    }

    // The listing covers the whole root, source and destination together, so one comparison shows
    // changes on either side.
    T_LISTING files() const { return TreeListing::list(m_root.path()); }

    TempDir m_root;
    // The stand-ins and their FIFOs, apart from the tree that is compared.
    TempDir m_toolsDir;
    const std::string m_src;
    const std::string m_dst;
    const std::string m_tools;
};

TEST_F(Operation, DeleteGroupsAsManyItemsAsTheLimitAllowsIntoOneCommand)
{
    // Names of one length: each operand takes a blank and the path.
    std::vector<std::string> paths;
    for (int i = 0; i < 50; ++i)
    {
        char name[16];
        snprintf(name, sizeof(name), "f%03d", i);
        paths.push_back(m_src + "/" + name);
        writeFile(paths.back(), "x");
    }
    const std::size_t operand = 1 + File_utils::shellEscape(paths[0]).size();
    // The string is 10 characters, backslash included, and the limit leaves room for exactly seven
    // operands after it. 50 items at 7 a command give 7 full commands and one with the last item,
    // which makes 8.
    const std::size_t limit = std::string("\\rm -rf --").size() + 7 * operand;
    COperation operation(COperation::T_KIND_DELETE, paths);
    // The limit is set before drive runs the first update, so every command is grouped under it.
    operation.setCommandLimit(limit);
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation));
    EXPECT_EQ(8u, operation.getNbCommands()) << "7 items a command, 50 items";
    EXPECT_EQ(0u, operation.getNbFailed());
    EXPECT_TRUE(TestSupport::listDir(m_src).empty());

    // With the system's limit, a selection of this size is one command.
    for (const std::string& path : paths)
        writeFile(path, "x");
    COperation whole(COperation::T_KIND_DELETE, paths);
    ASSERT_EQ(COperation::T_STATE_DONE, drive(whole));
    EXPECT_EQ(1u, whole.getNbCommands());
    EXPECT_TRUE(TestSupport::listDir(m_src).empty());
    // 50 short paths stay far below the system's limit, which is at least 32768 characters.
    EXPECT_GE(COperation::defaultCommandLimit(), 32768u);
}

TEST_F(Operation, AQuestionSplitsTheCopyAndEachAnswerActsOnItsItem)
{
    // Items 2 and 4 exist in the destination: 1 runs, 2 is asked about
    // ("Yes") and runs with 3, 4 is asked about ("No") and skipped, 5 runs.
    std::vector<std::string> sources;
    for (int i = 1; i <= 5; ++i)
    {
        sources.push_back(m_src + "/item" + std::to_string(i));
        writeFile(sources.back(), "new" + std::to_string(i));
    }
    writeFile(m_dst + "/item2", "old2");
    writeFile(m_dst + "/item4", "old4");
    COperation operation(COperation::T_KIND_COPY, sources, m_dst);

    // No answers are passed, so drive stops at the first question; the command for item1 has run
    // by then.
    ASSERT_EQ(COperation::T_STATE_QUESTION, drive(operation));
    EXPECT_EQ("item2", operation.getQuestionName());
    EXPECT_EQ("new1", readFile(m_dst + "/item1")) << "the first item ran before the question";
    EXPECT_FALSE(exists(m_dst + "/item3")) << "nothing after the question ran yet";
    operation.answer(COperation::T_ANSWER_YES);
    ASSERT_EQ(COperation::T_STATE_QUESTION, drive(operation));
    EXPECT_EQ("item4", operation.getQuestionName());
    operation.answer(COperation::T_ANSWER_NO);
    // The No needs no command of its own: item4 is dropped and only item5 is left to run.
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation));

    EXPECT_EQ("new2", readFile(m_dst + "/item2"));
    EXPECT_EQ("new3", readFile(m_dst + "/item3"));
    EXPECT_EQ("old4", readFile(m_dst + "/item4"));
    EXPECT_EQ("new5", readFile(m_dst + "/item5"));
    EXPECT_EQ(3u, operation.getNbCommands()) << "[1], [2 3], [5]";
}

// One stop: what the destination holds before, which sources are copied,
// and what must be left once the cut command is cleaned up.
struct StopCase
{
    // The case name, also used as the test name through PrintTo and the suite's name generator.
    const char* name;
    // Builds the source and the destination trees before the listing is taken.
    std::function<void(const std::string& src, const std::string& dst)> prepare;
    // Names relative to the source folder, made into full paths by the test.
    std::vector<std::string> sources;
    // The listing expected after the stop, from the listing before it.
    std::function<T_LISTING(const T_LISTING&)> expected;
};

// Google Test prints a parameter through this overload, so a failing case shows its name and not
// its bytes.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

// Large enough that half of it is no whole file.
const std::string kBig(4096, 'n');

// In every case but the last, the expected listing is the one before the copy: all the cut command
// wrote is taken away again.
const StopCase kStopCases[] = {
    {"NewFile",
     [](const std::string& src, const std::string&) { writeFile(src + "/a", kBig); },
     {"a"},
     [](const T_LISTING& before) { return before; }},
    // The copy is written under another name: the old file keeps its
    // content until the new one is whole.
    {"Overwrite",
     [](const std::string& src, const std::string& dst) {
         writeFile(src + "/a", kBig);
         writeFile(dst + "/a", "old");
     },
     {"a"},
     [](const T_LISTING& before) { return before; }},
    {"NewDirectory",
     [](const std::string& src, const std::string&) {
         makeDir(src + "/d");
         makeDir(src + "/d/sub");
         writeFile(src + "/d/one", "1");
         writeFile(src + "/d/sub/two", kBig);
     },
     {"d"},
     [](const T_LISTING& before) { return before; }},
    // Into an existing directory (a merge): the copy was written beside
    // it, so every file there keeps its old content, the one the command
    // was cut while writing too.
    {"IntoExistingDirectory",
     [](const std::string& src, const std::string& dst) {
         makeDir(src + "/d");
         writeFile(src + "/d/keep", "new keep");
         writeFile(src + "/d/zcut", kBig);
         makeDir(dst + "/d");
         writeFile(dst + "/d/keep", "old keep");
         writeFile(dst + "/d/mine", "untouched");
         writeFile(dst + "/d/zcut", "old");
     },
     {"d"},
     [](const T_LISTING& before) { return before; }},
    // A merge of four files, with new folders, links and a file with
    // another hard link in the destination: cut in one of its files, it
    // leaves every entry there as it was and nothing outside written.
    {"MergeOfFourFiles",
     [](const std::string& src, const std::string& dst) {
         makeDir(src + "/d");
         makeDir(src + "/d/new");
         writeFile(src + "/d/new/x", "x");
         for (const char* name : {"1", "2", "3"})
             writeFile(src + "/d/" + name, std::string("new ") + name);
         writeFile(src + "/d/4", kBig);
         makeDir(dst + "/d");
         writeFile(dst + "/outside", "theirs");
         writeFile(dst + "/d/1", "old 1");
         // d/2 is a symbolic link leading out of d to the file outside.
         symlink("../outside", (dst + "/d/2").c_str());
         // d/3 shares its data with dst/outside, so writing through it would change a file outside
         // d.
         link((dst + "/outside").c_str(), (dst + "/d/3").c_str());
         writeFile(dst + "/d/4", "old 4");
     },
     {"d"},
     [](const T_LISTING& before) { return before; }},
    // Items of the command that are whole stay.
    {"TwoItemsTheFirstWhole",
     [](const std::string& src, const std::string&) {
         writeFile(src + "/a", "whole");
         writeFile(src + "/b", kBig);
     },
     {"a", "b"},
     [](const T_LISTING& before) { return TreeListing::copied(before, "/src/a", "/dst/a"); }},
};

class Stop : public Operation, public testing::WithParamInterface<StopCase>
{
};

TEST_P(Stop, LeavesNothingHalfMadeAndEverythingElseIntact)
{
    const StopCase& c = GetParam();
    c.prepare(m_src, m_dst);
    std::vector<std::string> sources;
    for (const std::string& name : c.sources)
        sources.push_back(m_src + "/" + name);
    const T_LISTING before = files();
    SlowCommand slow(m_tools, "cp", SlowCommand::T_MODE_CUT);

    COperation operation(COperation::T_KIND_COPY, sources, m_dst);
    // When the destination already holds the item, the first update asks about it, and Yes lets
    // the copy start.
    if (operation.update() == COperation::T_STATE_QUESTION)
        operation.answer(COperation::T_ANSWER_YES);
    // The command must be running at the second update, so that the stop below reaches a command
    // in the middle of its work.
    ASSERT_EQ(COperation::T_STATE_RUNNING, operation.update());
    ASSERT_TRUE(slow.waitReady());
    EXPECT_NE(before, files()) << "the stand-in made a cut copy";
    // The stop only asks; the clean-up of the cut copy happens while drive brings the operation to
    // its end.
    operation.stop();
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation));

    EXPECT_EQ(c.expected(before), files());
    EXPECT_TRUE(operation.wasStopped());
    EXPECT_EQ(0u, operation.getNbFailed()) << "a stop is no failure";
}

INSTANTIATE_TEST_SUITE_P(Operation, Stop, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             // Each case is named by its name field, as in Stop/NewFile.
                             return info.param.name;
                         });

TEST_F(Operation, StopKeepsEarlierCommandsAndStartsNoLaterOne)
{
    // [1], question on 2, [2 3] stopped, 4 never asked about nor copied.
    for (int i = 1; i <= 4; ++i)
        writeFile(m_src + "/item" + std::to_string(i), "new" + std::to_string(i));
    writeFile(m_dst + "/item2", "old2");
    writeFile(m_dst + "/item4", "old4");
    SlowCommand slow(m_tools, "cp", SlowCommand::T_MODE_CUT);
    COperation operation(COperation::T_KIND_COPY,
                         {m_src + "/item1", m_src + "/item2", m_src + "/item3", m_src + "/item4"},
                         m_dst);

    // The first update starts the command for item1, and go lets it end, so that drive can reach
    // the question on item2.
    operation.update();
    ASSERT_TRUE(slow.waitReady());
    slow.go();
    ASSERT_EQ(COperation::T_STATE_QUESTION, drive(operation));
    operation.answer(COperation::T_ANSWER_YES);
    // After Yes, the command for item2 and item3 starts at once and is then cut while it runs.
    ASSERT_EQ(COperation::T_STATE_RUNNING, operation.update());
    ASSERT_TRUE(slow.waitReady());
    operation.stop();
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation)) << "no question about item4";

    EXPECT_EQ("new1", readFile(m_dst + "/item1"));
    EXPECT_EQ("new2", readFile(m_dst + "/item2")) << "whole before the cut";
    EXPECT_FALSE(exists(m_dst + "/item3")) << "cut";
    EXPECT_EQ("old4", readFile(m_dst + "/item4"));
    // Two commands were run: [1] and the stopped [2 3].
    EXPECT_EQ(2u, operation.getNbCommands());
}

TEST_F(Operation, ProgressCountsTheBytesWrittenUpToTheTotal)
{
    // 4 × 16384 = 65536 bytes, the total that progress must reach.
    writeFile(m_src + "/film", std::string(4 * 16384, 'f'));
    SlowCommand slow(m_tools, "cp", SlowCommand::T_MODE_CHUNKS, 4);
    COperation operation(COperation::T_KIND_COPY, {m_src + "/film"}, m_dst);
    const COperation::T_PROGRESS& progress = operation.getProgress();
    EXPECT_EQ(COperation::T_UNIT_BYTES, progress.unit);
    for (File_utils::T_SIZE chunk = 1; chunk <= 4; ++chunk)
    {
        // Only the first pass starts the operation; after that, driveUntil keeps it moving.
        if (chunk == 1)
            operation.update();
        ASSERT_TRUE(slow.waitReady()) << "chunk " << chunk;
        // done must hit each step exactly: 16384, 32768, 49152, then 65536.
        EXPECT_TRUE(driveUntil(operation, [&] { return progress.done == chunk * 16384; }))
            << "chunk " << chunk << ": " << progress.done << " of " << progress.total;
        EXPECT_TRUE(progress.totalKnown);
        EXPECT_EQ(65536u, progress.total);
        EXPECT_EQ(1u, progress.item);
        EXPECT_EQ("film", progress.name);
        // go lets the slowed cp write its next chunk.
        slow.go();
    }
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation));
    EXPECT_EQ(0u, operation.getNbFailed());
}

TEST_F(Operation, TotalsGivenByTheCheckStandForTheWalkOfTheSources)
{
    writeFile(m_src + "/film", std::string(4 * 16384, 'f'));
    SlowCommand slow(m_tools, "cp", SlowCommand::T_MODE_CHUNKS, 4);
    const std::vector<std::string> sources = {m_src + "/film"};
    {
        // Lists that do not match the items are not used.
        COperation operation(COperation::T_KIND_COPY, sources, m_dst);
        // Two sizes and two counts for a single source do not match the items, so the total stays
        // unknown.
        operation.setSourceTotals({65536, 3}, {1, 1});
        EXPECT_FALSE(operation.getProgress().totalKnown);
    }
    COperation operation(COperation::T_KIND_COPY, sources, m_dst);
    // One size and one count for the one source match, so the 65536 bytes are taken as the total.
    operation.setSourceTotals({65536}, {1});
    const COperation::T_PROGRESS& progress = operation.getProgress();
    // Known before anything is walked or run.
    EXPECT_TRUE(progress.totalKnown);
    EXPECT_EQ(65536u, progress.total);
    operation.update();
    for (File_utils::T_SIZE chunk = 1; chunk <= 4; ++chunk)
    {
        ASSERT_TRUE(slow.waitReady()) << "chunk " << chunk;
        EXPECT_TRUE(driveUntil(operation, [&] { return progress.done == chunk * 16384; }))
            << "chunk " << chunk << ": " << progress.done << " of " << progress.total;
        slow.go();
    }
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation));
    EXPECT_EQ(0u, operation.getNbFailed());
    // Given and measured agree, so done ends at the given total.
    EXPECT_EQ(65536u, progress.done);
}

TEST_F(Operation, ProgressEqualsTheTotalWhenTheOperationEnds)
{
    // Each stand-in waits until the total is known, so that the end is
    // compared with a measured total. The folder is copied, then deleted.
    makeDir(m_src + "/d");
    // 20 files of 1000 + i bytes make 20 × 1000 + (0 + 1 + … + 19) = 20190 bytes.
    for (int i = 0; i < 20; ++i)
        writeFile(m_src + "/d/f" + std::to_string(i), std::string(1000 + i, 'x'));
    for (const COperation::T_KIND kind : {COperation::T_KIND_COPY, COperation::T_KIND_DELETE})
    {
        const std::string command = kind == COperation::T_KIND_COPY ? "cp" : "rm";
        SlowCommand slow(m_tools, command, SlowCommand::T_MODE_WAIT);
        COperation operation(kind, {m_src + "/d"}, m_dst);
        const COperation::T_PROGRESS& progress = operation.getProgress();
        operation.update();
        ASSERT_TRUE(slow.waitReady()) << command;
        ASSERT_TRUE(driveUntil(operation, [&] { return progress.totalKnown; })) << command;
        slow.go();
        ASSERT_EQ(COperation::T_STATE_DONE, drive(operation)) << command;
        // At the end the phase is still the running one, not a walk or a clean-up.
        EXPECT_EQ(COperation::T_PHASE_RUNNING, progress.phase) << command;
        // A copy counts bytes, 20190; a delete counts entries: the 20 files and their folder, 21.
        EXPECT_EQ(kind == COperation::T_KIND_COPY ? 20 * 1000u + 190u : 21u, progress.total)
            << command;
        EXPECT_EQ(progress.total, progress.done) << command;
    }
    EXPECT_EQ(20u, TestSupport::listDir(m_dst + "/d").size());
    // The first pass copied the folder and the second deleted the same source, so only the copy is
    // left.
    EXPECT_FALSE(exists(m_src + "/d"));
}

// The process groups of this process's children.
std::vector<pid_t> childGroups()
{
    std::vector<pid_t> groups;
    // The children file lists, by pid, the direct children of the main thread; each pid is turned
    // into its process group.
    FILE* children =
        fopen(("/proc/self/task/" + std::to_string(getpid()) + "/children").c_str(), "r");
    int pid = 0;
    // When the file cannot be opened, the list stays empty.
    while (children != NULL && fscanf(children, "%d", &pid) == 1)
        groups.push_back(getpgid(pid));
    if (children != NULL)
        fclose(children);
    return groups;
}

TEST_F(Operation, AStoppedCommandLeavesNoProcessBehind)
{
    // The stand-ins of cp (cut, then waiting) and rm (waiting) with what
    // they started.
    makeDir(m_src + "/d");
    writeFile(m_src + "/d/a", kBig);
    for (const std::string command : {"cp", "rm"})
    {
        SlowCommand slow(m_tools, command,
                         command == "cp" ? SlowCommand::T_MODE_CUT : SlowCommand::T_MODE_WAIT);
        COperation operation(command == "cp" ? COperation::T_KIND_COPY : COperation::T_KIND_DELETE,
                             {m_src + "/d"}, m_dst);
        operation.update();
        ASSERT_TRUE(slow.waitReady()) << command;
        // The groups are taken while the command waits, so they include every process it started.
        const std::vector<pid_t> groups = childGroups();
        ASSERT_FALSE(groups.empty()) << command;
        operation.stop();
        ASSERT_EQ(COperation::T_STATE_DONE, drive(operation)) << command;
        for (const pid_t group : groups)
        {
            errno = 0;
            // kill with a negative pid and signal 0 sends nothing; it only tests whether any
            // process of that group is left, and ESRCH means none is.
            EXPECT_NE(0, kill(-group, 0)) << command << ": a process of group " << group;
            EXPECT_EQ(ESRCH, errno) << command;
        }
        EXPECT_TRUE(childGroups().empty()) << command;
        // The source file is still there: neither the cut cp nor the stopped rm removed it.
        EXPECT_EQ("a", TestSupport::listDir(m_src + "/d")[0]) << command;
    }
}

// Runs the body in a child with its own mount table, where it may mount
// small file systems; skips the test where that is not allowed.
void inMountNamespace(const TempDir& root, const std::function<bool()>& body)
{
    const int status = ChildProcess::run(
        [&] {
            if (!ChildProcess::privateMounts())
                return ChildProcess::kUnsupported;
            return body() ? 0 : 1;
        },
        root / "child-stderr.txt");
    // The child returns kUnsupported when it cannot get mounts of its own; the test is then
    // skipped instead of failed.
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no mount namespace here";
    // Any other non-zero status means a check failed in the child, and the reasons it wrote to its
    // error file are shown.
    EXPECT_EQ(0, status) << readFile(root / "child-stderr.txt");
}

// In a child: a failed check is written to the standard error stream.
bool check(const bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "FAILED: " << what << std::endl;
    // Returning the condition lets calls chain as ok = check(...) && ok. The check comes first, so
    // every check still runs after an earlier one has failed.
    return condition;
}

bool mountTmpfs(const std::string& where, const std::string& size)
{
    // The size option caps the tmpfs, so a small one fills up and gives the No space left on
    // device error the tests look for.
    return check(mount("tmpfs", where.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0,
                 "mount tmpfs on " + where);
}

TEST_F(Operation, StopOfAMoveAcrossFileSystemsKeepsTheSourceWhole)
{
    inMountNamespace(m_root, [&] {
        // Two separate tmpfs mounts put source and destination on different file systems, so a
        // move cannot just rename.
        if (!mountTmpfs(m_src, "4m") || !mountTmpfs(m_dst, "4m"))
            return false;
        makeDir(m_src + "/d");
        writeFile(m_src + "/d/one", "1");
        writeFile(m_src + "/d/two", kBig);
        const T_LISTING before = files();
        // Across file systems a move copies, and removes the sources once
        // the copies are whole.
        SlowCommand slow(m_tools, "cp", SlowCommand::T_MODE_CUT);
        COperation operation(COperation::T_KIND_MOVE, {m_src + "/d"}, m_dst);
        operation.update();
        if (!check(slow.waitReady(), "the stand-in started"))
            return false;
        operation.stop();
        bool ok = check(drive(operation) == COperation::T_STATE_DONE, "done");
        // The same tree as before: the cut copy is gone and the source is still whole.
        ok = check(files() == before, "tree as before") && ok;
        return ok;
    });
}

TEST_F(Operation, AMoveAcrossFileSystemsOntoAFullOneFailsAndKeepsTheSource)
{
    inMountNamespace(m_root, [&] {
        // The 256k destination holds the small file but not the 1 MiB one.
        if (!mountTmpfs(m_src, "4m") || !mountTmpfs(m_dst, "256k"))
            return false;
        writeFile(m_src + "/small", "fits");
        writeFile(m_src + "/big", std::string(1024 * 1024, 'b'));
        COperation operation(COperation::T_KIND_MOVE, {m_src + "/small", m_src + "/big"}, m_dst);
        bool ok = check(drive(operation) == COperation::T_STATE_DONE, "done");
        const std::string errors = joined(operation.getErrorLines(10));
        ok = check(operation.getNbFailed() == 1, "one of two failed") && ok;
        ok = check(errors.find("No space left on device") != std::string::npos,
                   "the command's words: " + errors) &&
             ok;
        ok = check(readFile(m_dst + "/small") == "fits" && !exists(m_src + "/small"),
                   "the small one moved") &&
             ok;
        ok = check(!exists(m_dst + "/big"), "no cut copy") && ok;
        ok = check(readFile(m_src + "/big").size() == 1024 * 1024, "the source whole") && ok;
        // The operation must tell that it removed the cut copy of big.
        ok = check(operation.removedCutCopies(), "says the cut copy was removed") && ok;
        return ok;
    });
}

TEST_F(Operation, ACopyOverAFileOnAFullCardLeavesNoCutCopyAndSaysWhy)
{
    // What must not remain is a 1 MiB piece under the full name; the old
    // file stays as it was, as the copy is written under another name.
    inMountNamespace(m_root, [&] {
        if (!mountTmpfs(m_dst, "1m"))
            return false;
        writeFile(m_src + "/film", std::string(3 * 1024 * 1024, 'f'));
        writeFile(m_dst + "/film", "old film");
        writeFile(m_dst + "/other", "kept");
        COperation operation(COperation::T_KIND_COPY, {m_src + "/film"}, m_dst);
        // The single Yes answers the overwrite question on film.
        bool ok =
            check(drive(operation, {COperation::T_ANSWER_YES}) == COperation::T_STATE_DONE, "done");
        const std::string errors = joined(operation.getErrorLines(10));
        ok = check(operation.getNbFailed() == 1, "failed") && ok;
        ok = check(errors.find("No space left on device") != std::string::npos,
                   "the command's words: " + errors) &&
             ok;
        ok = check(readFile(m_dst + "/film") == "old film", "no cut copy, the old file kept") && ok;
        // Only film and other are left, so no copy under another name remains beside them.
        ok = check(TestSupport::listDir(m_dst) == std::vector<std::string>({"film", "other"}),
                   "nothing else left") &&
             ok;
        ok = check(readFile(m_dst + "/other") == "kept", "the rest intact") && ok;
        ok = check(readFile(m_src + "/film").size() == 3 * 1024 * 1024, "source intact") && ok;
        return ok;
    });
}

TEST_F(Operation, AFailureInsideAGroupIsReportedForItsItemOnly)
{
    // A read-only folder: root is refused by the mount, not by permissions.
    inMountNamespace(m_root, [&] {
        makeDir(m_src + "/locked");
        writeFile(m_src + "/a", "a");
        writeFile(m_src + "/locked/b", "b");
        writeFile(m_src + "/c", "c");
        const std::string locked = m_src + "/locked";
        // The folder is first bound onto itself, so that the second call can make only that mount
        // read-only.
        if (!check(mount(locked.c_str(), locked.c_str(), NULL, MS_BIND, NULL) == 0 &&
                       mount(NULL, locked.c_str(), NULL, MS_BIND | MS_REMOUNT | MS_RDONLY, NULL) ==
                           0,
                   "read-only bind mount"))
            return false;
        COperation remove(COperation::T_KIND_DELETE,
                          {m_src + "/a", m_src + "/locked/b", m_src + "/c"});
        bool ok = check(drive(remove) == COperation::T_STATE_DONE, "done");
        // All three items fit in one command, so the failure of b has to be told apart inside it.
        ok = check(remove.getNbCommands() == 1, "one command") && ok;
        ok = check(remove.getNbFailed() == 1, "one of three failed") && ok;
        const std::string errors = joined(remove.getErrorLines(10));
        ok = check(errors.find("Read-only file system") != std::string::npos,
                   "the command's words: " + errors) &&
             ok;
        ok = check(!exists(m_src + "/a") && !exists(m_src + "/c") && exists(m_src + "/locked/b"),
                   "the others deleted") &&
             ok;

        // Copying into it fails the same way and leaves nothing there.
        writeFile(m_dst + "/x", "x");
        // The copy goes into the read-only folder, so the destination side fails this time.
        COperation copy(COperation::T_KIND_COPY, {m_dst + "/x"}, locked);
        ok = check(drive(copy) == COperation::T_STATE_DONE, "copy done") && ok;
        ok = check(copy.getNbFailed() == 1, "copy failed") && ok;
        ok = check(!exists(locked + "/x"), "nothing copied") && ok;
        return ok;
    });
}

TEST_F(Operation, DiskUsedOfManyCommandsShowsWhatDuShowsForAllThePaths)
{
    std::vector<std::string> paths;
    std::string operands;
    for (int i = 0; i < 40; ++i)
    {
        paths.push_back(m_src + "/f" + std::to_string(i));
        writeFile(paths.back(), std::string(33000, 'x'));
        operands += " " + File_utils::shellEscape(paths.back());
    }
    // du -c ends with a total line; tail keeps it, and its first word is the size expected.
    FILE* pipe = popen(("du -csh" + operands + " | tail -n 1").c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char line[256] = "";
    ASSERT_NE(nullptr, fgets(line, sizeof(line), pipe));
    pclose(pipe);
    const std::string expected = File_utils::splitWords(line)[0];

    // 100000 fits all 40 paths into one command; 300 forces several, whose results must still add
    // up to du's one total.
    for (const std::size_t limit : {std::size_t(100000), std::size_t(300)})
    {
        COperation operation(COperation::T_KIND_DISK_USED, paths);
        operation.setCommandLimit(limit);
        ASSERT_EQ(COperation::T_STATE_DONE, drive(operation));
        EXPECT_EQ(expected, operation.getDiskUsed()) << "limit " << limit;
        if (limit == 300)
            EXPECT_LT(1u, operation.getNbCommands());
        else
            EXPECT_EQ(1u, operation.getNbCommands());
    }
}

// What stands at the target of an overwrite: a link of some kind to
// something outside the destination entry, which "Yes" must replace, never
// write through, and a stop must leave as it was.
enum T_LINK
{
    // Starting at 0, the values index kLinkNames.
    T_LINK_TO_FILE = 0,
    T_LINK_TO_FOLDER,
    T_LINK_DANGLING,
    T_LINK_HARD
};

// In the order of T_LINK, used for the test names.
const char* const kLinkNames[] = {"SymbolicLinkToAFile", "SymbolicLinkToAFolder",
                                  "DanglingSymbolicLink", "HardLink"};

class Links : public Operation, public testing::WithParamInterface<T_LINK>
{
};

// The entry's kind and what it leads to, as text: "link:<target>" or
// "file:<content>/<number of links>".
std::string entryText(const std::string& path)
{
    struct stat info;
    // lstat looks at the entry itself, so a link is reported as a link and not as what it leads
    // to.
    if (lstat(path.c_str(), &info) != 0)
        return "missing";
    if (S_ISLNK(info.st_mode))
    {
        char target[256];
        // readlink does not end the text with a null, so its length n is used; a failed call gives
        // an empty target.
        const ssize_t n = readlink(path.c_str(), target, sizeof(target));
        return "link:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    if (S_ISDIR(info.st_mode))
        return "dir";
    // The link count shows a hard link: a replaced entry must read /1, a file of its own.
    return "file:" + readFile(path) + "/" + std::to_string(info.st_nlink);
}

TEST_P(Links, OverwriteReplacesTheEntryAndAStopLeavesItAsItWas)
{
    const T_LINK link = GetParam();
    // Source and destination on two file systems, so that a move copies too.
    inMountNamespace(m_root, [&] {
        if (!mountTmpfs(m_src, "4m") || !mountTmpfs(m_dst, "4m"))
            return false;
        bool ok = true;
        // Each kind of link is tried four times: a copy and a move, each run to its end and each
        // stopped.
        for (const bool move : {false, true})
        {
            for (const bool stop : {false, true})
            {
                const std::string what =
                    std::string(move ? "move" : "copy") + (stop ? " stopped" : "") + ": ";
                // Both trees are emptied before each run; the star is left outside the quotes, so
                // the shell expands it.
                system(("rm -rf " + File_utils::shellEscape(m_src) + "/* " +
                        File_utils::shellEscape(m_dst) + "/*")
                           .c_str());
                // The files the links lead to lie in the destination, but outside the entry
                // save.dat.
                const std::string elsewhere = m_dst + "/elsewhere";
                makeDir(elsewhere);
                makeDir(elsewhere + "/folder");
                writeFile(elsewhere + "/file", "theirs");
                writeFile(m_src + "/save.dat", kBig);
                const std::string target = m_dst + "/save.dat";
                switch (link)
                {
                case T_LINK_TO_FILE:
                    symlink("elsewhere/file", target.c_str());
                    break;
                case T_LINK_TO_FOLDER:
                    symlink("elsewhere/folder", target.c_str());
                    break;
                case T_LINK_DANGLING:
                    symlink("elsewhere/nothing", target.c_str());
                    break;
                case T_LINK_HARD:
                    ::link((elsewhere + "/file").c_str(), target.c_str());
                    break;
                }
                const T_LISTING before = files();
                const std::string entryBefore = entryText(target);

                std::unique_ptr<SlowCommand> slow;
                // Only a stopped run slows cp; the reset after drive removes it before the checks.
                if (stop)
                    slow.reset(new SlowCommand(m_tools, "cp", SlowCommand::T_MODE_CUT));
                COperation operation(move ? COperation::T_KIND_MOVE : COperation::T_KIND_COPY,
                                     {m_src + "/save.dat"}, m_dst);
                // Any link at the target, even a dangling one, counts as an existing entry and
                // raises the question.
                ok = check(operation.update() == COperation::T_STATE_QUESTION,
                           what + "the link raises the question") &&
                     ok;
                operation.answer(COperation::T_ANSWER_YES);
                if (stop)
                {
                    operation.update();
                    ok = check(slow->waitReady(), what + "the stand-in started") && ok;
                    operation.stop();
                }
                ok = check(drive(operation) == COperation::T_STATE_DONE, what + "done") && ok;
                slow.reset();

                ok = check(readFile(elsewhere + "/file") == "theirs" &&
                               TestSupport::listDir(elsewhere + "/folder").empty() &&
                               !exists(elsewhere + "/nothing"),
                           what + "nothing outside the entry written") &&
                     ok;
                ok = check(TestSupport::listDir(m_dst) ==
                               std::vector<std::string>({"elsewhere", "save.dat"}),
                           what + "no temporary entry left") &&
                     ok;
                if (stop)
                {
                    ok = check(files() == before && entryText(target) == entryBefore,
                               what + "everything as before") &&
                         ok;
                    continue;
                }
                // The entry must now be a plain file with the new content and a single link, not
                // the file shared through the hard link.
                ok = check(entryText(target) == "file:" + kBig + "/1",
                           what + "the entry replaced by the copy") &&
                     ok;
                // A move removes the source; a copy keeps it.
                ok = check(exists(m_src + "/save.dat") != move, what + "the source") && ok;
                ok = check(operation.getNbFailed() == 0, what + "no failure") && ok;
            }
        }
        return ok;
    });
}

INSTANTIATE_TEST_SUITE_P(Operation, Links,
                         testing::Values(T_LINK_TO_FILE, T_LINK_TO_FOLDER, T_LINK_DANGLING,
                                         T_LINK_HARD),
                         [](const testing::TestParamInfo<T_LINK>& info) {
                             return std::string(kLinkNames[info.param]);
                         });

TEST_F(Operation, WithinOneFileSystemAMoveReplacesALinkItself)
{
    // mv renames: the link itself goes, whatever it leads to.
    makeDir(m_root / "elsewhere");
    writeFile(m_root / "elsewhere/file", "theirs");
    writeFile(m_src + "/save.dat", "new");
    // The link is relative to the destination folder and leads to elsewhere/file in the root.
    ASSERT_EQ(0, symlink("../elsewhere/file", (m_dst + "/save.dat").c_str()));
    COperation operation(COperation::T_KIND_MOVE, {m_src + "/save.dat"}, m_dst);
    // Source and destination share one file system here, so the move runs as a rename.
    ASSERT_EQ(COperation::T_STATE_DONE, drive(operation, {COperation::T_ANSWER_YES}));
    EXPECT_EQ("file:new/1", entryText(m_dst + "/save.dat"));
    EXPECT_EQ("theirs", readFile(m_root / "elsewhere/file"));
    EXPECT_FALSE(exists(m_src + "/save.dat"));
}

TEST(CommandJob, ReportsStatusWordsAndReadsNothingFromTheTerminal)
{
    CCommandJob job;
    ASSERT_TRUE(job.start("cat; echo out; echo err >&2; exit 3", true));
    // The program's own error stream is captured to see that the command's error output is passed
    // on to it.
    testing::internal::CaptureStderr();
    job.wait();
    const std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(job.succeeded());
    EXPECT_EQ(3, job.getExitStatus());
    EXPECT_EQ("out\n", job.getOutput()) << "cat read an empty standard input";
    EXPECT_EQ("err\n", job.getErrorText());
    EXPECT_EQ("err\n", echoed) << "error output also goes to the program's";

    // $$ is the shell's own pid, so the command kills itself, and getSignal must report SIGKILL.
    ASSERT_TRUE(job.start("kill -9 $$"));
    job.wait();
    EXPECT_FALSE(job.succeeded());
    EXPECT_EQ(SIGKILL, job.getSignal());
}

TEST(CommandJob, StopEndsEveryProcessOfTheCommand)
{
    TempDir dir;
    CCommandJob job;
    // A process in the background and one that ignores SIGTERM.
    ASSERT_TRUE(job.start("sleep 1000 & echo $! > " + File_utils::shellEscape(dir / "pid") +
                          "; trap '' TERM; while :; do sleep 1; done"));
    std::string pid;
    // Waits for a full line of pid in the file, at most 20000 passes of about a millisecond,
    // polling the job between reads.
    for (int i = 0; i < 20000 && pid.find('\n') == std::string::npos; ++i)
    {
        pid = readFile(dir / "pid");
        job.poll();
        poll(NULL, 0, 1);
    }
    ASSERT_FALSE(pid.empty());
    // The command still runs here, and poll reports that it has not ended.
    EXPECT_FALSE(job.poll());
    job.stop();
    job.wait();
    EXPECT_TRUE(job.wasStopped());
    EXPECT_FALSE(job.succeeded());
    // The background sleep was started by the command's shell; after the stop it must be gone too,
    // though the shell never waited for it.
    EXPECT_NE(0, kill(std::stoi(pid), 0)) << "the background sleep is gone";
    EXPECT_EQ(ESRCH, errno);
}
} // namespace
