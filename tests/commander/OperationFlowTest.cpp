// The flows of the file operations as text: what the user is asked and
// shown, in order, for each answer, on real folders with the real commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Check_utils.h"
#include "Operation_utils.h"
#include "RecordingFileSystem.h"
#include "ScriptedUser.h"
#include "SlowCommand.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
typedef std::vector<std::string> T_TEXTS;

// The options that each overwrite question of a copy offers, as ScriptedUser records them, with
// the answer after the arrow.
const std::string kOptions = " [Yes|Yes to all|No|Cancel] -> ";

// overwrite("a", "No") gives "Question: Overwrite a? [Yes|Yes to all|No|Cancel] -> No".
std::string overwrite(const std::string& name, const std::string& answer)
{
    return "Question: Overwrite " + name + "?" + kOptions + answer;
}

// The first line a command prints, up to a tab.
std::string firstLineOf(const std::string& command)
{
    const std::string output = outputOf(command);
    // find_first_of stops at a tab or a newline, so a du line such as "92K\ttotal" yields "92K";
    // when neither is found, npos keeps the whole output.
    return output.substr(0, output.find_first_of("\t\n"));
}

// Each test gets its own empty source and destination folders.
class OperationFlow : public testing::Test
{
protected:
    TempDir m_src;
    TempDir m_dst;
};

TEST_F(OperationFlow, CopyAsksBeforeEachTakenNameAndEachAnswerDoesItsPart)
{
    // Only a and c already exist in the destination, so only they are asked about; b and d are
    // copied without a question.
    const struct
    {
        const char* what;
        T_TEXTS answers;
        T_TEXTS record;
        // Contents of the destination's a, b, c, d afterwards.
        T_TEXTS after;
    } cases[] = {
        {"No, then Yes",
         {"No", "Yes"},
         {overwrite("a", "No"), overwrite("c", "Yes")},
         {"old a", "new b", "new c", "new d"}},
        {"Yes to all asks once",
         {"Yes to all"},
         {overwrite("a", "Yes to all")},
         {"new a", "new b", "new c", "new d"}},
        {"Cancel ends the list",
         {"Yes", "Cancel"},
         {overwrite("a", "Yes"), overwrite("c", "Cancel")},
         {"new a", "new b", "old c", ""}},
        {"a cancelled question counts as Cancel",
         {},
         {overwrite("a", "(cancelled)")},
         {"old a", "", "old c", ""}},
    };
    // The folders are fresh for each case, so one case's copies never feed the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir src;
        TempDir dst;
        for (const char* name : {"a", "b", "c", "d"})
            writeFile(src / name, std::string("new ") + name);
        writeFile(dst / "a", "old a");
        writeFile(dst / "c", "old c");
        // Answers go in order to the questions asked; with none left, the question is recorded as
        // cancelled, as the last case shows.
        ScriptedUser user(c.answers);
        Operation_utils::copyFile(user, {src / "a", src / "b", src / "c", src / "d"}, dst.path());
        EXPECT_EQ(c.record, user.record());
        const T_TEXTS after = {readFile(dst / "a"), readFile(dst / "b"), readFile(dst / "c"),
                               readFile(dst / "d")};
        // In the last case the question about a is cancelled, so nothing after it is copied, not
        // even b; a file that was never copied reads back as empty.
        EXPECT_EQ(c.after, after);
        EXPECT_EQ("new a", readFile(src / "a")) << "a copy keeps its sources";
    }
}

TEST_F(OperationFlow, MoveRefusesAFolderIntoItselfAndMovesTheRest)
{
    makeDir(m_src / "folder");
    writeFile(m_src / "folder/inside", "x");
    writeFile(m_src / "file", "f");
    ScriptedUser user;
    // The destination is the first source itself: folder is refused and reported, while file still
    // moves into it.
    Operation_utils::moveFile(user, {m_src / "folder", m_src / "file"}, m_src / "folder");
    T_TEXTS expected = Check_utils::intoItselfLabels({"folder"}, true);
    std::string box = "Error:";
    for (std::size_t i = 0; i < expected.size(); ++i)
        box += (i == 0 ? " " : " | ") + expected[i];
    EXPECT_EQ(T_TEXTS({box}), user.record());
    // The moved file sits beside folder's own content, and folder stays where it was.
    EXPECT_EQ(T_TEXTS({"file", "inside"}), listDir(m_src / "folder"));
    EXPECT_EQ(T_TEXTS({"folder"}), listDir(m_src.path()));
}

TEST_F(OperationFlow, StoppedChecksDoNothingAndSayNothing)
{
    writeFile(m_src / "a", "a");
    ScriptedUser user;
    // With stopChecks set, both operations end before doing anything, leaving no record and no
    // files.
    user.stopChecks = true;
    Operation_utils::copyFile(user, {m_src / "a"}, m_dst.path());
    Operation_utils::moveFile(user, {m_src / "a"}, m_dst.path());
    EXPECT_TRUE(user.record().empty());
    EXPECT_TRUE(listDir(m_dst.path()).empty());
    EXPECT_EQ("a", readFile(m_src / "a"));
}

TEST_F(OperationFlow, AStoppedCopyLeavesNoCutCopyAndNoBox)
{
    // 65536 bytes, so the slow cp has a copy to interrupt partway.
    writeFile(m_src / "film", std::string(4 * 16384, 'f'));
    writeFile(m_dst / "other", "kept");
    TempDir tools;
    SlowCommand slow(tools.path(), "cp", SlowCommand::T_MODE_CHUNKS, 4);
    ScriptedUser user;
    bool stopped = false;
    user.onStep = [&](COperation& operation) {
        // Stopped once the copy is half written, as "Stop?" "Yes" stops it.
        if (!stopped && slow.waitReady(0))
        {
            slow.go();
            ASSERT_TRUE(slow.waitReady());
            operation.stop();
            stopped = true;
        }
    };
    Operation_utils::copyFile(user, {m_src / "film"}, m_dst.path());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(user.record().empty()) << "a stop is no failure";
    // Only the file that was there before remains; no part of film is left in the destination.
    EXPECT_EQ(T_TEXTS({"other"}), listDir(m_dst.path()));
    EXPECT_EQ(std::string(4 * 16384, 'f'), readFile(m_src / "film"));
}

TEST_F(OperationFlow, RenameAsksOverATakenFileAndRefusesAFolder)
{
    const struct
    {
        const char* what;
        bool intoFolder;
        T_TEXTS answers;
        T_TEXTS record;
        bool renamed;
    } cases[] = {
        {"a file: No keeps both", false, {"No"}, {"Question: Overwrite b? [Yes|No] -> No"}, false},
        {"a file: Yes replaces it",
         false,
         {"Yes"},
         {"Question: Overwrite b? [Yes|No] -> Yes"},
         true},
        // A rename never moves the entry into another folder.
        {"a folder holding a: refused",
         true,
         {},
         {"Error: Cannot rename to \"b\": | a folder of that name is there"},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "a", "A");
        // Here b is a folder that holds its own a, the case where renaming to b would put a inside
        // the folder.
        if (c.intoFolder)
        {
            makeDir(dir / "b");
            writeFile(dir / "b/a", "inner");
        }
        else
            writeFile(dir / "b", "B");
        ScriptedUser user(c.answers);
        Operation_utils::renameFile(user, dir / "a", dir / "b");
        EXPECT_EQ(c.record, user.record());
        // a remains exactly when the rename did not happen.
        EXPECT_EQ(!c.renamed, exists(dir / "a"));
        const std::string renamedTo = c.intoFolder ? dir / "b/a" : dir / "b";
        // After a refused rename, b's content is untouched: "B" for the file, "inner" for the
        // folder's a.
        EXPECT_EQ(c.renamed ? "A" : (c.intoFolder ? "inner" : "B"), readFile(renamedTo));
    }
}

TEST_F(OperationFlow, DeleteAndMakeDirectoryAskNothingAndReportAFailure)
{
    makeDir(m_src / "tree");
    writeFile(m_src / "tree/leaf");
    writeFile(m_src / "file");
    ScriptedUser user;
    Operation_utils::removeFile(user, {m_src / "tree", m_src / "file"});
    // new/deeper is made together with its missing parent, with no question.
    Operation_utils::makeDirectory(user, m_src / "new/deeper");
    EXPECT_TRUE(user.record().empty());
    EXPECT_EQ(T_TEXTS({"new"}), listDir(m_src.path()));
    EXPECT_EQ(T_TEXTS({"deeper"}), listDir(m_src / "new"));

    // Below a file: mkdir's own words in the box.
    writeFile(m_src / "plain");
    testing::internal::CaptureStderr();
    // plain is a file, so mkdir fails; its stderr is captured to compare with the box.
    Operation_utils::makeDirectory(user, m_src / "plain/sub");
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(1u, user.record().size());
    // The box is the count line, then mkdir's first stderr line after " | ".
    EXPECT_EQ("Error: 1 of 1 items failed | " + errors.substr(0, errors.find('\n')),
              user.record()[0]);
}

TEST_F(OperationFlow, DiskUsedShowsTheTotalUnlessStopped)
{
    writeFile(m_src / "a", std::string(70000, 'a'));
    makeDir(m_src / "b c");
    writeFile(m_src / "b c/inner", std::string(20000, 'b'));
    // The expected total is what du itself prints for the same items, so this machine's block
    // sizes do not matter.
    const std::string total =
        firstLineOf("du -csh '" + (m_src / "a") + "' '" + (m_src / "b c") + "' | tail -n 1");
    ASSERT_FALSE(total.empty());
    ScriptedUser user;
    Operation_utils::diskUsed(user, {m_src / "a", m_src / "b c"});
    // With two items, the box first names the count, then the total.
    EXPECT_EQ(T_TEXTS({"Disk used: 2 items selected | Disk used: " + total}), user.record());

    ScriptedUser stopping;
    // Stopping at the first step leaves no box at all.
    stopping.onStep = [](COperation& operation) { operation.stop(); };
    Operation_utils::diskUsed(stopping, {m_src / "a"});
    EXPECT_TRUE(stopping.record().empty());
}

TEST_F(OperationFlow, DiskInfoWithoutTheMemoryCardSaysSo)
{
    // On a machine that has the card, the missing-card message cannot occur, so the test is
    // skipped.
    if (!firstLineOf("df -h | grep -F /dev/mmcblk0p1").empty())
        GTEST_SKIP() << "this machine has /dev/mmcblk0p1";
    ScriptedUser user;
    testing::internal::CaptureStderr();
    Operation_utils::diskInfo(user);
    EXPECT_EQ("File_utils::diskInfo: Unable to find /dev/mmcblk0p1\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(T_TEXTS({"Error: No memory card was found."}), user.record());
}

// A box as the scripted user records it.
std::string box(const std::string& title, const T_TEXTS& lines)
{
    // box("Error:", {"x", "y"}) gives "Error: x | y"; with no lines, the title stands alone.
    std::string text = title;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? " " : " | ") + lines[i];
    return text;
}

TEST_F(OperationFlow, NamesThatWouldLeaveTheFolderOrAreBlankAreRefusedWithWhy)
{
    writeFile(m_src / "a", "A");
    makeDir(m_src / "folder");
    writeFile(m_src / "folder/a", "inner");
    // link points to folder, so renaming to link is refused just like renaming to folder.
    ASSERT_EQ(0, symlink("folder", (m_src / "link").c_str()));
    const T_TEXTS before = listDir(m_src.path());
    const struct
    {
        const char* typed;
        const char* why;
    } cases[] = {
        {".", "it is the folder itself"},
        {"..", "it is the folder above"},
        {"folder/b", "a name cannot hold \"/\""},
        {"   ", "the name is blank"},
        {"folder", "a folder of that name is there"},
        {"link", "a folder of that name is there"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ScriptedUser user;
        // The typed text is joined to the folder path as it is, so "." and ".." become the folder
        // itself and its parent.
        Operation_utils::renameFile(user, m_src / "a", m_src.path() + "/" + c.typed);
        EXPECT_EQ(
            T_TEXTS({box("Error:", {std::string("Cannot rename to \"") + c.typed + "\":", c.why})}),
            user.record());
        // Each refusal leaves the folder's listing, a's content and folder's content as they were.
        EXPECT_EQ(before, listDir(m_src.path()));
        EXPECT_EQ("A", readFile(m_src / "a"));
        EXPECT_EQ(T_TEXTS({"a"}), listDir(m_src / "folder"));
    }
    ScriptedUser user;
    // makeDirectory also refuses a name made only of spaces.
    Operation_utils::makeDirectory(user, m_src / "  ");
    EXPECT_EQ(T_TEXTS({box("Error:", {"Cannot make directory \"  \":", "the name is blank"})}),
              user.record());
    EXPECT_EQ(before, listDir(m_src.path()));
}

TEST_F(OperationFlow, ACopyOntoItselfIsRefusedBeforeAnyQuestionAndTheRestGoes)
{
    for (const bool move : {false, true})
    {
        SCOPED_TRACE(move ? "move" : "copy");
        TempDir src;
        TempDir dst;
        writeFile(src / "a", "A");
        writeFile(src / "b", "B");
        writeFile(dst / "c", "C");
        ScriptedUser user;
        // a and b already live in src, the destination, so they are refused together before any
        // overwrite question; c, which comes from dst, goes through.
        const std::vector<std::string> sources = {src / "a", dst / "c", src / "b"};
        if (move)
            Operation_utils::moveFile(user, sources, src.path());
        else
            Operation_utils::copyFile(user, sources, src.path());
        EXPECT_EQ(T_TEXTS({box("Error:", Check_utils::sameLabels({"a", "b"}))}), user.record());
        EXPECT_EQ(T_TEXTS({"a", "b", "c"}), listDir(src.path()));
        EXPECT_EQ("A", readFile(src / "a"));
        // A copy leaves c in dst as well; a move empties dst.
        EXPECT_EQ(T_TEXTS(move ? 0 : 1, "c"), listDir(dst.path()));
    }
}

// Puts a stand-in for cp first on PATH for its life: it copies as cp does,
// but a source file vanishes while it runs, which it reports as cp does.
class VanishingCopy
{
public:
    // The PATH saved at construction, or a fallback when PATH is unset, is what the destructor
    // puts back.
    VanishingCopy(const std::string& dir, const std::string& gone)
        : m_oldPath(getenv("PATH") != NULL ? getenv("PATH") : "/usr/bin:/bin")
    {
        const std::string realCp = outputOf("command -v cp");
        makeDir(dir + "/bin");
        // The script deletes gone first, then runs the real cp with all its arguments, then prints
        // a cp-style error and exits 1, so the copy reports failure whatever cp did.
        writeFile(dir + "/bin/cp", "#!/bin/sh\nrm -f '" + gone + "'\n" +
                                       realCp.substr(0, realCp.find('\n')) +
                                       " \"$@\"\necho \"cp: cannot stat '" + gone +
                                       "': No such file or directory\" >&2\nexit 1\n");
        chmod((dir + "/bin/cp").c_str(), 0755);
        // Prepended to PATH, so this cp is found before the real one until the destructor restores
        // PATH.
        setenv("PATH", (dir + "/bin:" + m_oldPath).c_str(), 1);
    }
    ~VanishingCopy() { setenv("PATH", m_oldPath.c_str(), 1); }

private:
    const std::string m_oldPath;
};

TEST_F(OperationFlow, AFolderWhoseFileVanishedDuringTheCopyIsNotPlacedAndSaysSo)
{
    makeDir(m_src / "d");
    writeFile(m_src / "d/kept", "k");
    writeFile(m_src / "d/gone", "g");
    TempDir tools;
    {
        // Scoped, so PATH is restored before the destination is checked.
        VanishingCopy copy(tools.path(), m_src / "d/gone");
        ScriptedUser user;
        testing::internal::CaptureStderr();
        Operation_utils::copyFile(user, {m_src / "d"}, m_dst.path());
        // The captured stderr is discarded; only the box is compared.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(T_TEXTS({box("Error:", {"1 of 1 items failed",
                                          "cp: cannot stat '" + (m_src / "d/gone") +
                                              "': No such file or directory",
                                          "Cut copies were removed."})}),
                  user.record());
    }
    EXPECT_TRUE(listDir(m_dst.path()).empty()) << "the item was reported failed: not placed";
}

TEST_F(OperationFlow, AFolderMergesIntoItsNamesakeAndTheBoxNamesWhatWasNotReplaced)
{
    makeDir(m_src / "roms");
    writeFile(m_src / "roms/a.bin", "new a");
    writeFile(m_src / "roms/b.bin", "new b");
    // A file named saves meets a folder named saves in the destination; it is the one entry that
    // is not replaced.
    writeFile(m_src / "roms/saves", "a file where a folder is");
    makeDir(m_dst / "roms");
    writeFile(m_dst / "roms/a.bin", "old a");
    writeFile(m_dst / "roms/mine", "mine");
    makeDir(m_dst / "roms/saves");
    // One Yes answers the single question about roms; the merge then keeps mine, replaces a.bin
    // and adds b.bin.
    ScriptedUser user({"Yes"});
    Operation_utils::copyFile(user, {m_src / "roms"}, m_dst.path());
    EXPECT_EQ(T_TEXTS({overwrite("roms", "Yes"),
                       box("Error:", {"1 of 1 items failed",
                                      "roms/saves not replaced (a folder is there)"})}),
              user.record());
    EXPECT_EQ(T_TEXTS({"a.bin", "b.bin", "mine", "saves"}), listDir(m_dst / "roms"));
    EXPECT_EQ("new a", readFile(m_dst / "roms/a.bin"));
    EXPECT_EQ("mine", readFile(m_dst / "roms/mine"));
    // Only roms remains in the destination, so nothing is left over from the merge.
    EXPECT_EQ(T_TEXTS({"roms"}), listDir(m_dst.path())) << "no temporary folder left";
}

TEST_F(OperationFlow, OnFatWhatTheCardCannotHoldIsSkippedOnlyOnSkipThem)
{
    const struct
    {
        T_TEXTS answers;
        const char* answer;
        T_TEXTS copied;
    } cases[] = {
        {{"Skip them"}, "Skip them", {"ok"}},
        {{"Cancel"}, "Cancel", {}},
        {{}, "(cancelled)", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        TempDir src;
        TempDir dst;
        // a:b holds a colon, a name that the FAT check refuses; ok has no such problem.
        writeFile(src / "a:b", "x");
        writeFile(src / "ok", "y");
        RecordingFileSystem fs(dst.path());
        // With fat set, the copy goes through fs, and the name check applies to this ordinary
        // folder.
        fs.fat = true;
        ScriptedUser user(c.answers);
        Operation_utils::copyFile(user, {src / "a:b", src / "ok"}, dst.path(), fs);
        // The question lists each refused name with its reason; only Skip them copies the rest,
        // while Cancel or a cancelled question copies nothing.
        const T_TEXTS question = Check_utils::findingsLabels(
            {"a:b (" + Check_utils::problemText(Check_utils::T_PROBLEM_NAME_REFUSED) + ")"}, true);
        EXPECT_EQ(T_TEXTS({box("Question:", question) + " [Skip them|Cancel] -> " + c.answer}),
                  user.record());
        EXPECT_EQ(c.copied, listDir(dst.path()));
    }
}
} // namespace
