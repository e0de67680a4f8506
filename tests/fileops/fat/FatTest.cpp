// The file operations on a real FAT file system, run inside User-mode Linux
// by tools/test_fat.sh: FAT_CARD names a mounted 64 MiB vfat card and
// FAT_BIG_CARD a 6 GiB one, both with 4 KiB clusters; the sources live in
// TMPDIR, a memory file system. FAT_TOOLS says whose cp, mv, rm, mkdir,
// unzip, tar and sh run: "gnu" or "busybox". Without FAT_CARD every test is
// skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CResourceManager.h"
#include "Check_utils.h"
#include "Extract_utils.h"
#include "File_utils.h"
#include "Operation_utils.h"
#include "ScriptedScreen.h"
#include "TestSupport.h"
#include "TransferCheckRun.h"
#include "TreeListing.h"

using TestSupport::listDir;
using TestSupport::makeDir;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;
using TreeListing::T_LISTING;

namespace
{
typedef ScriptedScreen::T_ANSWER T_ANSWER;
typedef std::vector<std::string> T_TEXTS;

// Both answers close the dialog with SDLK_LCTRL: kFirst on the option the dialog opens on, kSecond
// after one step down.
const T_ANSWER kFirst = {SDLK_LCTRL};
const T_ANSWER kSecond = {SDLK_DOWN, SDLK_LCTRL};
// "Skip them" and "Cancel" of the question; "Yes" and "No" of a rename's.
const T_ANSWER kSkip = kFirst;
const T_ANSWER kCancel = kSecond;
const T_ANSWER kYes = kFirst;
const T_ANSWER kNo = kSecond;
const T_ANSWER kOk = kFirst;

// This is the cluster size of both cards; the space test checks it against the block size the
// check reports.
const Check_utils::T_SIZE kCluster = 4096;

// Unset and empty variables both give "", so callers test only for empty.
std::string env(const char* name)
{
    const char* value = getenv(name);
    return value != NULL ? value : "";
}

// Runs the command through the shell and returns its standard output, which is why commands add
// 2>&1. The exit status is dropped, and a failed popen gives "".
std::string outputOf(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (pipe != NULL && fgets(buffer, sizeof(buffer), pipe) != NULL)
        output += buffer;
    if (pipe != NULL)
        pclose(pipe);
    return output;
}

// A file of the given size; on FAT the clusters are really written.
void makeSized(const std::string& path, const off_t size, const char fill = 'x')
{
    // ASSERT_* in this void helper returns from makeSized only; the failure is recorded and the
    // caller goes on.
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file) << path;
    const std::string chunk(65536, fill);
    for (off_t left = size; left > 0;)
    {
        // Writes whole 64 KiB chunks, then the remainder; 3 * 4096 + 1 = 12,289 bytes is a single
        // write of 12,289.
        const std::size_t n = left < 65536 ? static_cast<std::size_t>(left) : chunk.size();
        ASSERT_EQ(n, fwrite(chunk.data(), 1, n, file));
        left -= static_cast<off_t>(n);
    }
    fclose(file);
}

// Compares dialog i's kept picture with one drawn from the expected lines; only the expected
// surface is freed here.
bool shows(const ScriptedScreen& screen, const std::size_t i, const std::string& title,
           const T_TEXTS& labels, const T_TEXTS& options)
{
    SDL_Surface* expected = ScriptedScreen::expectedPicture(title, labels, options);
    const bool same = ScriptedScreen::samePixels(expected, screen.getPicture(i));
    SDL_FreeSurface(expected);
    return same;
}

// The lines come from Check_utils::findingsLabels, so tests give only the findings, in the order
// the box lists them.
bool showsQuestion(const ScriptedScreen& screen, const std::size_t i, const T_TEXTS& findings)
{
    return shows(screen, i, "Question:", Check_utils::findingsLabels(findings, true),
                 {"Skip them", "Cancel"});
}

// A fresh folder on a card for one test, and one in memory for the sources;
// both go with everything in them.
class Fat : public testing::Test
{
protected:
    // GTEST_SKIP in SetUp keeps the test body from running; TearDown still runs, with no folders
    // to remove.
    void SetUp() override
    {
        if (env("FAT_CARD").empty())
            GTEST_SKIP() << "no FAT card (run by tools/test_fat.sh)";
        CResourceManager::instance();
        // A fresh folder per test keeps tests on the same card apart; it is recorded for TearDown.
        m_card = makeFolder(env("FAT_CARD"));
        m_src = m_memory / "src";
        makeDir(m_src);
    }

    // Folders on the cards are removed through the program's own remove operation.
    void TearDown() override
    {
        for (const std::string& folder : m_folders)
            Operation_utils::removeFile(TestSupport::screenUser(), {folder});
    }

    std::string makeFolder(const std::string& card)
    {
        std::string pattern = card + "/testXXXXXX";
        // mkdtemp replaces the XXXXXX in pattern in place. On failure the pattern is still
        // recorded and returned unchanged, and the test is marked failed.
        if (mkdtemp(&pattern[0]) == NULL)
            ADD_FAILURE() << "mkdtemp on " << card;
        m_folders.push_back(pattern);
        return pattern;
    }

    T_LISTING card() const { return TreeListing::list(m_card); }
    T_LISTING src() const { return TreeListing::list(m_src); }

    std::vector<std::string> sources(const T_TEXTS& names) const
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(m_src + "/" + name);
        return paths;
    }

    // move picks moveFile over copyFile; the names are relative to m_src and the destination is
    // used as given.
    void transfer(const bool move, const T_TEXTS& names, const std::string& destination)
    {
        if (move)
            Operation_utils::moveFile(TestSupport::screenUser(), sources(names), destination);
        else
            Operation_utils::copyFile(TestSupport::screenUser(), sources(names), destination);
    }

    std::vector<std::string> m_folders;
    TempDir m_memory;
    std::string m_card;
    std::string m_src;
};

// Checks the setup rather than the program. cp, sh, unzip and tar must mention BusyBox exactly
// when FAT_TOOLS is "busybox", and FAT_CARD must appear in /proc/mounts as vfat; the spaces around
// the path match a whole field.
TEST_F(Fat, TheCommandsAreTheOnesAskedFor)
{
    const bool busybox = env("FAT_TOOLS") == "busybox";
    const std::string cp = outputOf("cp --help 2>&1");
    const std::string sh = outputOf("/bin/sh --help 2>&1");
    EXPECT_EQ(busybox, cp.find("BusyBox") != std::string::npos) << cp;
    EXPECT_EQ(busybox, sh.find("BusyBox") != std::string::npos) << sh;
    for (const std::string tool : {"unzip", "tar"})
    {
        const std::string help = outputOf(tool + " --help 2>&1");
        EXPECT_EQ(busybox, help.find("BusyBox") != std::string::npos) << help;
    }
    EXPECT_NE(std::string::npos,
              outputOf("grep ' " + env("FAT_CARD") + " ' /proc/mounts").find(" vfat "));
}

// The bool parameter is true for a move and false for a copy; the instantiation names the runs
// Move and Copy.
class FatTransfer : public Fat, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Fat, FatTransfer, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Move" : "Copy");
                         });

TEST_P(FatTransfer, NamesTheCardRefusesOrChangesAndLinksAreAskedAboutAndSkipped)
{
    const bool move = GetParam();
    // Each name holds a character FAT refuses, a control character, or a trailing space or dot.
    // The trailing dot is reported with its own wording.
    const T_TEXTS bad = {"a\"b", "a*b", "a:b",     "a<b",    "a>b",   "a?b",
                         "a\\b", "a|b", "ctl\x01", "trail ", "trail."};
    T_TEXTS names = {"ok.txt"};
    writeFile(m_src + "/ok.txt", "ok");
    for (const std::string& name : bad)
    {
        writeFile(m_src + "/" + name, name);
        names.push_back(name);
    }
    makeDir(m_src + "/album");
    writeFile(m_src + "/album/fine.jpg", "fine");
    writeFile(m_src + "/album/x:y.jpg", "colon");
    names.push_back("album");
    ASSERT_EQ(0, symlink("ok.txt", (m_src + "/link").c_str()));
    names.push_back("link");
    const T_LISTING before = src();

    // "Cancel": nothing happens at all.
    {
        ScriptedScreen screen({kCancel});
        transfer(move, names, m_card);
        EXPECT_EQ(1u, screen.getNbDialogs());
        EXPECT_EQ(before, src());
        EXPECT_TRUE(card().empty());
    }
    // "Skip them": only ok.txt goes; every other source stays as it was.
    ScriptedScreen screen({kSkip});
    transfer(move, names, m_card);
    ASSERT_EQ(1u, screen.getNbDialogs());
    T_TEXTS findings;
    for (const std::string& name : bad)
        findings.push_back(name + (name == "trail." ? " (name ends in .)" : " (bad name)"));
    // An entry deep in a folder is reported by its path from the selection, and it keeps the whole
    // of album off the card: fine.jpg does not arrive either.
    findings.push_back("album/x:y.jpg (bad name)");
    findings.push_back("link (link)");
    EXPECT_TRUE(showsQuestion(screen, 0, findings));
    EXPECT_EQ((T_LISTING{{"/ok.txt", "file:ok"}}), card());
    // With a move, only ok.txt leaves the sources.
    EXPECT_EQ(move ? TreeListing::removed(before, "/ok.txt") : before, src());
}

TEST_P(FatTransfer, NamesEqualButForCaseAreAskedAboutAndNoFileIsLost)
{
    const bool move = GetParam();
    // readme.txt and README.TXT would be one name on the card. So would Notes.txt and the card's
    // NOTES.TXT, and a.txt and A.TXT inside docs.
    writeFile(m_src + "/readme.txt", "one");
    writeFile(m_src + "/README.TXT", "two");
    writeFile(m_src + "/Notes.txt", "mine");
    makeDir(m_src + "/docs");
    writeFile(m_src + "/docs/a.txt", "lower");
    writeFile(m_src + "/docs/A.TXT", "upper");
    writeFile(m_card + "/NOTES.TXT", "theirs");
    const T_LISTING before = src();

    ScriptedScreen screen({kSkip});
    transfer(move, {"readme.txt", "README.TXT", "Notes.txt", "docs"}, m_card);
    ASSERT_EQ(1u, screen.getNbDialogs());
    EXPECT_TRUE(showsQuestion(
        screen, 0,
        {"README.TXT (case clash)", "Notes.txt (case clash)", "docs/a.txt (case clash)"}));
    // The first of the pair arrives, NOTES.TXT keeps the card's content, and docs stays out whole.
    EXPECT_EQ((T_LISTING{{"/readme.txt", "file:one"}, {"/NOTES.TXT", "file:theirs"}}), card());
    EXPECT_EQ(move ? TreeListing::removed(before, "/readme.txt") : before, src());
}

TEST_P(FatTransfer, AFolderIntoItselfIsRefusedAndNothingNestedIsLeft)
{
    const bool move = GetParam();
    makeDir(m_card + "/games");
    makeDir(m_card + "/games/saves");
    writeFile(m_card + "/games/game.dge", "game");
    const T_LISTING before = card();

    // The source folder is on the card itself, and the destination is one of its own subfolders.
    ScriptedScreen screen({kOk});
    if (move)
        Operation_utils::moveFile(TestSupport::screenUser(), {m_card + "/games"},
                                  m_card + "/games/saves");
    else
        Operation_utils::copyFile(TestSupport::screenUser(), {m_card + "/games"},
                                  m_card + "/games/saves");
    ASSERT_EQ(1u, screen.getNbDialogs());
    EXPECT_TRUE(shows(screen, 0, "Error:", Check_utils::intoItselfLabels({"games"}, move), {"OK"}));
    // The move or copy is refused before any command runs: the card is unchanged.
    EXPECT_EQ(before, card());
}

TEST_F(Fat, AMoveWithinTheCardOntoAnEntryOfAnotherCaseIsAskedAbout)
{
    // Within one file system mv renames, and a rename onto "README.TXT"
    // replaces it whatever the case of the new name.
    makeDir(m_card + "/a");
    makeDir(m_card + "/b");
    writeFile(m_card + "/a/Readme.txt", "mine");
    writeFile(m_card + "/b/README.TXT", "theirs");
    const T_LISTING before = card();

    ScriptedScreen screen({kSkip});
    Operation_utils::moveFile(TestSupport::screenUser(), {m_card + "/a/Readme.txt"}, m_card + "/b");
    ASSERT_EQ(1u, screen.getNbDialogs());
    // The file is skipped, so it stays in a and README.TXT keeps its content.
    EXPECT_TRUE(showsQuestion(screen, 0, {"Readme.txt (case clash)"}));
    EXPECT_EQ(before, card());
}

TEST_F(Fat, ACaseOnlyRenameChangesTheNameWithoutAQuestion)
{
    writeFile(m_card + "/Game.TXT", "save");
    makeDir(m_card + "/Saves");
    writeFile(m_card + "/Saves/slot1", "slot");

    // No answers: a question here would be cancelled and counted.
    ScriptedScreen screen;
    Operation_utils::renameFile(TestSupport::screenUser(), m_card + "/Game.TXT",
                                m_card + "/game.txt");
    Operation_utils::renameFile(TestSupport::screenUser(), m_card + "/Saves", m_card + "/SAVES");
    EXPECT_EQ(0u, screen.getNbDialogs());
    // listDir shows the new spelling of both names, and the folder's content is intact.
    EXPECT_EQ((T_TEXTS{"SAVES", "game.txt"}), listDir(m_card));
    EXPECT_EQ(
        (T_LISTING{{"/SAVES", "dir"}, {"/SAVES/slot1", "file:slot"}, {"/game.txt", "file:save"}}),
        card());
}

TEST_F(Fat, RenameOntoAFolderIsRefusedWhateverCaseItHas)
{
    writeFile(m_card + "/a.txt", "new");
    makeDir(m_card + "/D");
    writeFile(m_card + "/D/A.TXT", "old");
    const T_LISTING before = card();
    // Both the exact case and the other case of the folder's name are refused with the same
    // message, which quotes the name as typed.
    for (const char* name : {"D", "d"})
    {
        ScriptedScreen screen({kOk});
        Operation_utils::renameFile(TestSupport::screenUser(), m_card + "/a.txt",
                                    m_card + "/" + name);
        ASSERT_EQ(1u, screen.getNbDialogs()) << name;
        EXPECT_TRUE(shows(
            screen, 0, "Error:",
            {std::string("Cannot rename to \"") + name + "\":", "a folder of that name is there"},
            {"OK"}))
            << name;
        EXPECT_EQ(before, card()) << name;
    }
}

TEST_F(Fat, RenameAndMakeDirectoryRefuseNamesTheCardWouldRefuseOrChange)
{
    writeFile(m_card + "/ok.txt", "ok");
    makeDir(m_card + "/docs");
    const T_LISTING before = card();
    for (const std::string name : {"a:b", "what?", "trail ", "trail.", "tab\tname"})
    {
        // Three answers for the three refusals: the rename, a folder at the top, and one under a
        // "new" that does not exist yet.
        ScriptedScreen screen({kOk, kOk, kOk});
        Operation_utils::renameFile(TestSupport::screenUser(), m_card + "/ok.txt",
                                    m_card + "/" + name);
        Operation_utils::makeDirectory(TestSupport::screenUser(), m_card + "/" + name);
        Operation_utils::makeDirectory(TestSupport::screenUser(), m_card + "/new/" + name);
        ASSERT_EQ(3u, screen.getNbDialogs()) << name;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(shows(screen, i, "Error:", Check_utils::nameLabels(name), {"OK"})) << name;
        // None of the three changed anything, "new" included.
        EXPECT_EQ(before, card()) << name;
    }
    // A folder that exists under another case would quietly not be made.
    {
        ScriptedScreen screen({kOk});
        Operation_utils::makeDirectory(TestSupport::screenUser(), m_card + "/Docs");
        ASSERT_EQ(1u, screen.getNbDialogs());
        EXPECT_TRUE(shows(screen, 0, "Error:", Check_utils::takenLabels("Docs", "docs"), {"OK"}));
        EXPECT_EQ(before, card());
    }
    ScriptedScreen screen;
    // With a valid name, the missing "new" is made on the way, with no dialog.
    Operation_utils::makeDirectory(TestSupport::screenUser(), m_card + "/new/fine");
    EXPECT_EQ(0u, screen.getNbDialogs());
    EXPECT_EQ("dir", card()["/new/fine"]);
}

TEST_F(Fat, OnANearlyFullCardNothingIsCutAndAnOverwrittenFileSurvives)
{
    const std::string cardRoot = env("FAT_CARD");
    makeSized(m_card + "/save.dat", 1 << 20, 'o');
    makeSized(m_src + "/save.dat", 1 << 20, 'n');
    makeSized(m_src + "/movie.avi", 2 << 20, 'm');
    // Leave 512 KiB free.
    const Check_utils::T_SIZE free = Check_utils::fileSystemOf(cardRoot).freeBytes;
    // More than 1 MiB free keeps the filler's size positive and above 512 KiB.
    ASSERT_GT(free, 1u << 20);
    makeSized(m_card + "/filler", static_cast<off_t>(free - (512 << 10)));
    // The filler is too big for a listing of contents.
    const std::string oldSave = readFile(m_card + "/save.dat");
    const T_TEXTS names = listDir(m_card);
    std::string freeText = std::to_string(Check_utils::fileSystemOf(cardRoot).freeBytes);
    File_utils::formatSize(freeText);
    // 512 KiB is a whole number of 4 KiB clusters, so the filler leaves exactly 524,288 bytes
    // free.
    ASSERT_EQ("524,288", freeText);

    // The new save.dat would replace the old one, which counts as taken.
    for (const std::string name : {"save.dat", "movie.avi"})
    {
        ScriptedScreen screen({kOk});
        Operation_utils::copyFile(TestSupport::screenUser(), {m_src + "/" + name}, m_card);
        ASSERT_EQ(1u, screen.getNbDialogs()) << name;
        // Both sizes are whole clusters, so the needed space equals the file size. save.dat needs
        // its full 1 MiB even though it replaces a file of that size.
        const std::string needed = name == "save.dat" ? "1,048,576" : "2,097,152";
        T_TEXTS lines = {"Not enough space:", "Needed: " + needed, "Free: 524,288"};
        // The new save.dat is written beside the old one, and the box says so.
        if (name == "save.dat")
            lines.push_back("New files go beside the old ones until whole.");
        EXPECT_TRUE(shows(screen, 0, "Error:", lines, {"OK"})) << name;
        // The copy was refused before anything ran: the old save.dat is whole and no new name
        // appeared.
        EXPECT_EQ(oldSave, readFile(m_card + "/save.dat")) << name;
        EXPECT_EQ(names, listDir(m_card)) << name;
    }
    // With room again the copy goes on to its overwrite question.
    Operation_utils::removeFile(TestSupport::screenUser(), {m_card + "/filler"});
    // The only dialog left is the overwrite question, answered Yes.
    ScriptedScreen screen({kYes});
    Operation_utils::copyFile(TestSupport::screenUser(), {m_src + "/save.dat"}, m_card);
    EXPECT_EQ(1u, screen.getNbDialogs());
    EXPECT_EQ(readFile(m_src + "/save.dat"), readFile(m_card + "/save.dat"));
}

TEST_F(Fat, TheSpaceCountedIsTheSpaceTaken)
{
    const std::string cardRoot = env("FAT_CARD");
    makeDir(m_src + "/many");
    // Each one-byte file takes a whole cluster on the card, and odd.bin takes four clusters for
    // its three clusters and a byte.
    for (int i = 0; i < 500; ++i)
        writeFile(m_src + "/many/file" + std::to_string(i), "x");
    makeSized(m_src + "/odd.bin", 3 * kCluster + 1);
    // The check is run directly to get the space it counts per source; items follow the order of
    // the sources.
    const Check_utils::T_TRANSFER check =
        TransferCheckRun::checkTransfer({m_src + "/many", m_src + "/odd.bin"}, m_card, false);
    ASSERT_TRUE(check.destination.fat);
    EXPECT_EQ(kCluster, check.destination.blockSize);
    const Check_utils::T_SIZE needed = check.items[0].needed + check.items[1].needed;
    const Check_utils::T_SIZE before = Check_utils::fileSystemOf(cardRoot).freeBytes;

    ScriptedScreen screen;
    Operation_utils::copyFile(TestSupport::screenUser(), {m_src + "/many", m_src + "/odd.bin"},
                              m_card);
    // sync makes the free space read after the copy include what was written.
    sync();
    const Check_utils::T_SIZE taken = before - Check_utils::fileSystemOf(cardRoot).freeBytes;
    std::cout << "500 one-byte files in a folder and one of 3 clusters and a byte: counted "
              << needed / 1024 << " KiB, taken " << taken / 1024 << " KiB" << std::endl;
    EXPECT_EQ(0u, screen.getNbDialogs());
    EXPECT_EQ(500u, listDir(m_card + "/many").size());
    EXPECT_EQ((T_TEXTS{"many", "odd.bin"}), listDir(m_card));
    // The counted space must never be below the space taken, and at most two clusters above it.
    EXPECT_GE(needed, taken);
    EXPECT_LE(needed, taken + 2 * kCluster);
}

TEST_F(Fat, FilesOf4GiBOrMoreAreAskedAboutAndNothingIsWritten)
{
    if (env("FAT_BIG_CARD").empty())
        GTEST_SKIP() << "no big FAT card";
    const std::string big = makeFolder(env("FAT_BIG_CARD"));
    // Sparse in memory: 4 GiB that take nothing.
    writeFile(m_src + "/huge.bin");
    ASSERT_EQ(0, truncate((m_src + "/huge.bin").c_str(), 4294967296LL));
    writeFile(m_src + "/small.txt", "small");
    const Check_utils::T_SIZE before = Check_utils::fileSystemOf(big).freeBytes;
    // There is room for the file itself, so the question comes from its size, not from lack of
    // space.
    ASSERT_GT(before, 4294967296ULL);

    ScriptedScreen screen({kSkip});
    Operation_utils::copyFile(TestSupport::screenUser(),
                              {m_src + "/huge.bin", m_src + "/small.txt"}, big);
    ASSERT_EQ(1u, screen.getNbDialogs());
    EXPECT_TRUE(showsQuestion(screen, 0, {"huge.bin (4 GiB or more)"}));
    EXPECT_EQ(T_TEXTS{"small.txt"}, listDir(big));
    // Exactly one cluster is taken, by small.txt; nothing of huge.bin is written.
    EXPECT_EQ(before - kCluster, Check_utils::fileSystemOf(big).freeBytes);
}

TEST_F(Fat, ArchivesAreExtractedWholeAndByteForByte)
{
    // Nested folders, a file of many clusters, an empty one, and what the
    // card cannot keep: owners it does not know, a set-user-ID program, a
    // private file and folder, which unzip and tar run as root try to
    // restore.
    const std::string tree = m_memory / "tree";
    for (const char* path : {"", "/game", "/game/data", "/game/data/deep"})
        makeDir(tree + path);
    std::string level;
    // 300,000 varied bytes are computed from i, so the file spans many 4 KiB clusters and is not a
    // single repeated byte.
    for (unsigned int i = 0; i < 300000; ++i)
        level += static_cast<char>((i * 7919u) >> 3);
    writeFile(tree + "/game/data/level1.bin", level);
    writeFile(tree + "/game/data/deep/x.txt", "x");
    writeFile(tree + "/game/data/empty", "");
    writeFile(tree + "/game/readme.txt", "read me");
    writeFile(tree + "/game/run.sh", "#!/bin/sh\necho run\n");
    writeFile(tree + "/game/private", "mine");
    writeFile(tree + "/top.txt", "top");
    // Owned by a user the card does not know; chown drops set-user-ID, so
    // the modes come after.
    ASSERT_EQ("", outputOf("chown -R 1234:1234 '" + tree + "' 2>&1"));
    ASSERT_EQ(0, chmod((tree + "/game/run.sh").c_str(), 04755));
    ASSERT_EQ(0, chmod((tree + "/game/private").c_str(), 0600));
    ASSERT_EQ(0, chmod((tree + "/game/data").c_str(), 0700));
    // GNU's tools make the archives, whoever extracts them.
    ASSERT_EQ("", outputOf("(cd '" + tree + "' && /usr/bin/zip -qry '" + m_src +
                           "/a.zip' game top.txt && /usr/bin/tar -czf '" + m_src +
                           "/b.tar.gz' game top.txt) 2>&1"));
    // The listing records kind and content only, so owners and modes the card drops do not count
    // against the extraction.
    const T_LISTING expected = TreeListing::list(tree);
    for (const std::string name : {"a.zip", "b.tar.gz"})
    {
        SCOPED_TRACE(name);
        // Each archive goes into its own fresh folder on the card.
        const std::string into = makeFolder(env("FAT_CARD"));
        ScriptedScreen screen;
        Extract_utils::extract(TestSupport::screenUser(), m_src + "/" + name, into);
        EXPECT_EQ(0u, screen.getNbDialogs()) << "no question, no Error: box";
        EXPECT_EQ((T_TEXTS{"game", "top.txt"}), listDir(into)) << "no temporary folder left";
        // Entry by entry: a listing holds the whole of every file.
        const T_LISTING extracted = TreeListing::list(into);
        // Entries are compared one by one, so a difference names its path instead of printing
        // listings that hold 300,000-byte contents.
        EXPECT_EQ(expected.size(), extracted.size());
        for (const auto& entry : expected)
        {
            const auto found = extracted.find(entry.first);
            EXPECT_TRUE(found != extracted.end() && found->second == entry.second)
                << entry.first << " differs";
        }
    }
}
} // namespace
