/*
 * Checks the disk-used and disk-information operations at three levels: the functions that turn du
 * and df text into dialog labels, the readers that take a line from a command's output stream, and
 * the full operations run against a ScriptedScreen, whose recorded dialogs are compared pixel by
 * pixel with expected pictures. Cases that need mounts of their own or a blocked /bin/sh run in a
 * forked child through ChildProcess, which reports 0, 1 or kUnsupported, and the parent skips on
 * kUnsupported.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CResourceManager.h"
#include "ChildProcess.h"
#include "File_utils.h"
#include "Operation_utils.h"
#include "ScriptedScreen.h"
#include "TestSupport.h"

using TestSupport::makeDir;
using TestSupport::outputOf;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace
{
typedef std::vector<std::string> T_TEXTS;

// Chooses the single "OK" of a message box.
const ScriptedScreen::T_ANSWER kOk = {SDLK_LCTRL};

// A stream holding the text, as popen's would.
FILE* streamOf(const std::string& text)
{
    // A temporary file stands in for the pipe; rewinding moves the read position back to the
    // start, and a NULL result is left for the caller's assertion.
    FILE* stream = tmpfile();
    if (stream != NULL)
    {
        fputs(text.c_str(), stream);
        rewind(stream);
    }
    return stream;
}

// True when dialog number index (0-based) is the message box with these
// lines, and the only one unless more are allowed.
bool showsMessage(const ScriptedScreen& screen, const std::string& title, const T_TEXTS& labels,
                  const std::size_t index = 0, const std::size_t nbDialogs = 1)
{
    // The count is checked first, so a missing or extra dialog fails even when the picture at
    // index matches.
    if (screen.getNbDialogs() != nbDialogs)
        return false;
    SDL_Surface* expected = ScriptedScreen::expectedPicture(title, labels, {"OK"});
    const bool same = ScriptedScreen::samePixels(expected, screen.getPicture(index));
    SDL_FreeSurface(expected);
    return same;
}

TEST(DiskLabels, DiskUsedShowsTheCountAndTheFirstWordOfTheLastLine)
{
    const struct
    {
        std::size_t nbPaths;
        const char* lastLine;
        T_TEXTS labels;
    } cases[] = {
        {1, "4.0K\ttotal\n", {"1 items selected", "Disk used: 4.0K"}},
        {3, "1.2M\ttotal\n", {"3 items selected", "Disk used: 1.2M"}},
        // du printed nothing, or a blank line: the size stays empty.
        {2, "", {"2 items selected", "Disk used: "}},
        {2, " \t\n", {"2 items selected", "Disk used: "}},
    };
    // Each case pairs a count of paths with du's last line; e.g. 3 and "1.2M", a tab, "total" give
    // the size 1.2M, the text before the tab.
    for (const auto& c : cases)
        EXPECT_EQ(c.labels, File_utils::diskUsedLabels(c.nbPaths, c.lastLine)) << c.lastLine;
}

TEST(DiskLabels, DiskInfoPicksSizeUseAndFreeSpaceFromDfColumns)
{
    const struct
    {
        const char* line;
        T_TEXTS labels;
    } cases[] = {
        {"/dev/mmcblk0p1  3.7G  1.2G  2.4G  33% /boot\n",
         {"Size: 3.7G", "Used: 1.2G (33%)", "Available: 2.4G"}},
        {"/dev/mmcblk0p1\t\t7.4G\t512M\t6.9G\t7%\t/media/card with space\n",
         {"Size: 7.4G", "Used: 512M (7%)", "Available: 6.9G"}},
        // Missing words show as empty texts.
        {"/dev/mmcblk0p1 3.7G 1.2G\n", {"Size: 3.7G", "Used: 1.2G ()", "Available: "}},
        {"", {"Size: ", "Used:  ()", "Available: "}},
    };
    // The second to fifth words become size, used, available and the percent; tabs split the same
    // way as spaces, and a mount point with spaces does not disturb the columns before it.
    for (const auto& c : cases)
        EXPECT_EQ(c.labels, File_utils::diskInfoLabels(c.line)) << c.line;
}

TEST(DiskReading, LastLineIsWhatTheBufferHoldsAtTheEnd)
{
    const std::string longLine(300, 'x');
    const struct
    {
        std::string output;
        std::string lastLine;
    } cases[] = {
        {"8.0K\t/a\n4.0K\t/b c\n12K\ttotal\n", "12K\ttotal\n"},
        {"12K\ttotal", "12K\ttotal"},
        {"", ""},
        // A line over 255 bytes is read in pieces; the last piece remains.
        {longLine + "\n", std::string(45, 'x') + "\n"},
    };
    // The 300-byte line arrives as a 255-byte piece, then the last 45 bytes with the newline, and
    // that last piece is what is returned.
    for (const auto& c : cases)
    {
        FILE* stream = streamOf(c.output);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(c.lastLine, File_utils::readLastLine(stream)) << c.output;
        fclose(stream);
    }
}

TEST(DiskReading, FindLineKeepsTheFirstLineWithTheDeviceAndReadsNoFurther)
{
    FILE* stream = streamOf("Filesystem Size Used Avail Use% Mounted on\n"
                            "/dev/root 1G 1G 0 100% /\n"
                            "/dev/mmcblk0p12 8G 1G 7G 13% /media/other\n"
                            "/dev/mmcblk0p1 4G 1G 3G 25% /boot\n");
    ASSERT_NE(nullptr, stream);
    std::string line;
    // /dev/mmcblk0p12 contains /dev/mmcblk0p1 and comes first, so it is the line kept: the match
    // is not on whole words.
    ASSERT_TRUE(File_utils::findLine(stream, "/dev/mmcblk0p1", line));
    EXPECT_EQ("/dev/mmcblk0p12 8G 1G 7G 13% /media/other\n", line);
    char next[256];
    // The next fgets gets the real card line, which shows that findLine stopped right after its
    // match.
    ASSERT_NE(nullptr, fgets(next, sizeof(next), stream));
    EXPECT_EQ(std::string("/dev/mmcblk0p1 4G 1G 3G 25% /boot\n"), next);
    // No line that is left holds /dev/sda, so the result is false.
    EXPECT_FALSE(File_utils::findLine(stream, "/dev/sda", line));
    fclose(stream);
}

class Disk : public testing::Test
{
protected:
    // Loads the images and font the dialogs draw with before each test.
    void SetUp() override { CResourceManager::instance(); }

    TempDir m_root;
};

TEST_F(Disk, DiskUsedShowsTheTotalOfAllPaths)
{
    makeDir(m_root / "b c");
    writeFile(m_root / "b c/inner", std::string(20000, 'b'));
    writeFile(m_root / "a", std::string(70000, 'a'));
    // The same measure taken by hand, quoted another way.
    const std::string byHand =
        outputOf("du -csh '" + (m_root / "a") + "' '" + (m_root / "b c") + "' | tail -n 1");
    // du ends with the size, a tab and "total"; the dialog must show only the size.
    const std::string total = byHand.substr(0, byHand.find('\t'));
    ASSERT_FALSE(total.empty());

    ScriptedScreen screen({kOk});
    Operation_utils::diskUsed(TestSupport::screenUser(), {m_root / "a", m_root / "b c"});
    EXPECT_TRUE(showsMessage(screen, "Disk used:", {"2 items selected", "Disk used: " + total}));
}

TEST_F(Disk, DiskUsedOfAMissingPathShowsDusTotalThenItsError)
{
    // Two OK answers: one for the total box and one for the error box that follows it.
    ScriptedScreen screen({kOk, kOk});
    testing::internal::CaptureStderr();
    Operation_utils::diskUsed(TestSupport::screenUser(), {m_root / "missing"});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(showsMessage(screen, "Disk used:", {"1 items selected", "Disk used: 0"}, 0, 2));
    // du's own words, as it wrote them on the standard error stream.
    const std::string duLine = errors.substr(0, errors.find('\n'));
    // The first captured line must name the missing path, so it is du's error and not some other
    // message.
    EXPECT_NE(std::string::npos, duLine.find(m_root / "missing")) << errors;
    // The second box repeats that line after the count of failed items.
    EXPECT_TRUE(showsMessage(screen, "Error:", {"1 of 1 items failed", duLine}, 1, 2));
}

TEST_F(Disk, DiskInfoWithoutTheMemoryCardSaysSoOnStandardErrorAndInAnErrorBox)
{
    // The missing-card error can only be expected where df lists no such device.
    if (outputOf("df -h").find("/dev/mmcblk0p1") != std::string::npos)
        GTEST_SKIP() << "this machine has /dev/mmcblk0p1";
    ScriptedScreen screen({kOk});
    testing::internal::CaptureStderr();
    Operation_utils::diskInfo(TestSupport::screenUser());
    EXPECT_EQ("File_utils::diskInfo: Unable to find /dev/mmcblk0p1\n",
              testing::internal::GetCapturedStderr());
    EXPECT_TRUE(showsMessage(screen, "Error:", {"No memory card was found."}));
}

TEST_F(Disk, DiskInfoShowsTheFirstLineOfTheMemoryCard)
{
    // In a child's own mount table, two small memory file systems carry the
    // card's name and a longer name that starts with it; df lists them in
    // the order they were mounted.
    makeDir(m_root / "card");
    makeDir(m_root / "card2");
    // Each tmpfs takes a device name as its source, so df reports those names; the 1m and 2m sizes
    // keep them apart, and a choice of the p12 line would read Size: 2.0M.
    const int status = ChildProcess::run(
        [&] {
            // Mounting needs privileges and a mount namespace; without either the child reports
            // kUnsupported instead of a failure.
            if (!ChildProcess::privateMounts() ||
                mount("/dev/mmcblk0p1", (m_root / "card").c_str(), "tmpfs", 0, "size=1m") != 0 ||
                mount("/dev/mmcblk0p12", (m_root / "card2").c_str(), "tmpfs", 0, "size=2m") != 0)
                return ChildProcess::kUnsupported;
            ScriptedScreen screen({kOk});
            Operation_utils::diskInfo(TestSupport::screenUser());
            // An empty 1 MB tmpfs reads 1.0M size, 0 used (0%) and 1.0M available.
            return showsMessage(screen, "Disk information:",
                                {"Size: 1.0M", "Used: 0 (0%)", "Available: 1.0M"})
                       ? 0
                       : 1;
        },
        m_root / "stderr.txt");
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no mount namespace here";
    // When the child returns 1, its standard error file is printed to show what happened instead.
    EXPECT_EQ(0, status) << "1: not the expected box; stderr: " << readFile(m_root / "stderr.txt");
}

TEST_F(Disk, WhenTheShellCannotBeStartedDiskUsedSaysSoAndDiskInfoShowsNothing)
{
    // popen fails when it cannot start /bin/sh, which is blocked in the
    // child's own mount table.
    const int status = ChildProcess::run(
        [&] {
            if (!ChildProcess::blockFile("/bin/sh", m_root / "blocked sh"))
                return ChildProcess::kUnsupported;
            // Emulators that turn vfork into fork lose the error of the
            // start; popen cannot fail there.
            pid_t pid = 0;
            char* const argv[] = {const_cast<char*>("sh"), NULL};
            // If posix_spawn of the blocked /bin/sh succeeds, a failed start goes unreported here,
            // so popen could not fail either and the test cannot hold.
            if (posix_spawn(&pid, "/bin/sh", NULL, NULL, argv, environ) == 0)
            {
                waitpid(pid, NULL, 0);
                return ChildProcess::kUnsupported;
            }
            ScriptedScreen screen({kOk});
            // diskUsed must put up exactly one error box, answered by the single OK; diskInfo's
            // failure only goes to standard error.
            Operation_utils::diskUsed(TestSupport::screenUser(), {m_root.path()});
            Operation_utils::diskInfo(TestSupport::screenUser());
            // Only the failure of the measure is shown, no total.
            return showsMessage(screen, "Error:",
                                {"1 of 1 items failed", "CCommandJob: cannot start /bin/sh"})
                       ? 0
                       : 1;
        },
        m_root / "stderr.txt");
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "/bin/sh cannot be blocked here, or a failed start goes unreported";
    EXPECT_EQ(0, status) << "1: not the one error box; stderr: " << readFile(m_root / "stderr.txt");
    // Both lines come in call order, diskUsed's job error and then diskInfo's popen error, with
    // nothing else.
    EXPECT_EQ("CCommandJob: cannot start /bin/sh\nFile_utils::diskInfo: Error popen\n",
              readFile(m_root / "stderr.txt"));
}
} // namespace
