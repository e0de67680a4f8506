/*
 * Tests CFileLister against real temporary directories built with the TestSupport helpers. Each
 * test lists a folder and then checks the resulting index space through getNbTotal, operator[],
 * isDirectory and searchDir. The two helpers flatten a listing into its names and count its
 * leading directories, which relies on directories being listed first. FaultyFolders is held in
 * scope to make folder reads report unknown entry kinds or fail with EIO, and stderr is captured
 * wherever list reports errors. The last tests cover sizes that are looked up on first access and
 * the notice for a slow listing.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CFileLister.h"
#include "FaultyFolders.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// The names of the whole index space, in order.
std::vector<std::string> names(const CFileLister& lister)
{
    // Walks every index from 0 to getNbTotal() - 1 through operator[], so the result has exactly
    // getNbTotal() names in listing order.
    std::vector<std::string> result;
    for (unsigned int i = 0; i < lister.getNbTotal(); ++i)
        result.push_back(lister[i].m_name);
    return result;
}

// Number of leading indices that are directories.
unsigned int nbDirectories(const CFileLister& lister)
{
    unsigned int count = 0;
    // Stops at the first index that is not a directory. The loop also ends on a listing of only
    // directories, because isDirectory is false past the end, as the first test shows.
    while (lister.isDirectory(count))
        ++count;
    return count;
}

TEST(CFileListerTest, EmptyDirectoryHoldsOnlyTheParentEntry)
{
    TempDir dir;
    CFileLister lister;
    // A lister that has listed nothing is empty: isDirectory(0) is false, and searchDir gives 0,
    // the value it also returns when nothing matches.
    EXPECT_EQ(0u, lister.getNbTotal());
    EXPECT_FALSE(lister.isDirectory(0));
    EXPECT_EQ(0u, lister.searchDir(".."));
    ASSERT_TRUE(lister.list(dir.path()));
    // Even an empty folder yields one entry, the parent "..", with size 0, and it counts as a
    // directory.
    ASSERT_EQ(1u, lister.getNbTotal());
    EXPECT_EQ("..", lister[0].m_name);
    EXPECT_EQ(0u, lister[0].m_size);
    EXPECT_TRUE(lister.isDirectory(0));
    EXPECT_FALSE(lister.isDirectory(1));
}

TEST(CFileListerTest, RootStartsWithTheParentEntry)
{
    CFileLister lister;
    ASSERT_TRUE(lister.list("/"));
    ASSERT_GT(lister.getNbTotal(), 1u);
    EXPECT_EQ("..", lister[0].m_name);
    const std::vector<std::string> all = names(lister);
    // ".." is at index 0 and appears only once, even in the root.
    EXPECT_EQ(1, std::count(all.begin(), all.end(), std::string("..")));
    // Entries of the root are found like any others.
    EXPECT_NE(0u, lister.searchDir("tmp"));
}

TEST(CFileListerTest, DirectoriesFirstEachGroupSortedIgnoringCase)
{
    TempDir dir;
    writeFile(dir / "b");
    writeFile(dir / "A");
    writeFile(dir / "c");
    makeDir(dir / "Z");
    makeDir(dir / "a");
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    // The directories "a" and "Z" come first, since "a" < "z" once case is ignored. The files "A",
    // "b" and "c" follow them.
    EXPECT_EQ(std::vector<std::string>({"..", "a", "Z", "A", "b", "c"}), names(lister));
    EXPECT_EQ(3u, nbDirectories(lister));
    // An index equal to getNbTotal() is out of range, and isDirectory gives false for it.
    EXPECT_FALSE(lister.isDirectory(lister.getNbTotal()));
}

TEST(CFileListerTest, NamesDifferingOnlyInCaseAreAllListed)
{
    TempDir dir;
    const char* files[] = {"readme", "README", "ReadMe", "b", "_x", "~y", "10", "9"};
    for (const char* name : files)
        writeFile(dir / name);
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    std::vector<std::string> all = names(lister);
    // The 8 files plus "..".
    ASSERT_EQ(9u, all.size());
    // Case folds to lower case, other bytes compare by value: digits before
    // "_" (0x5F) before letters before "~".
    EXPECT_EQ("10", all[1]);
    EXPECT_EQ("9", all[2]);
    EXPECT_EQ("_x", all[3]);
    EXPECT_EQ("b", all[4]);
    EXPECT_EQ("~y", all[8]);
    // Indices 5 to 7 hold the three names that fold to "readme". Their order among themselves is
    // not fixed, so they are sorted before comparing.
    std::vector<std::string> readmes(all.begin() + 5, all.begin() + 8);
    std::sort(readmes.begin(), readmes.end());
    EXPECT_EQ(std::vector<std::string>({"README", "ReadMe", "readme"}), readmes);
}

TEST(CFileListerTest, HiddenEntriesAreListed)
{
    TempDir dir;
    writeFile(dir / ".profile");
    makeDir(dir / ".config");
    writeFile(dir / "visible");
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    // The directory ".config" precedes every file. Among the files, ".profile" sorts before
    // "visible" because '.' is below the letters.
    EXPECT_EQ(std::vector<std::string>({"..", ".config", ".profile", "visible"}), names(lister));
    EXPECT_EQ(2u, nbDirectories(lister));
}

TEST(CFileListerTest, LinksAreFollowedAndThoseThatCannotBeAreFiles)
{
    TempDir dir;
    makeDir(dir / "target");
    writeFile(dir / "data", "12345");
    // Links with absolute targets. Listing is expected to follow them to the kind and size of
    // their target.
    ASSERT_EQ(0, symlink((dir / "target").c_str(), (dir / "linkdir").c_str()));
    ASSERT_EQ(0, symlink((dir / "data").c_str(), (dir / "linkfile").c_str()));
    // Dangling, and a loop of two links: stat fails on both; they are listed
    // as files with the size of the link itself (the length of its text).
    const std::string nowhere = dir / "nowhere";
    ASSERT_EQ(0, symlink(nowhere.c_str(), (dir / "dangling").c_str()));
    // Relative targets, resolved inside dir. Each of the two links points to the other.
    ASSERT_EQ(0, symlink("loop2", (dir / "loop1").c_str()));
    ASSERT_EQ(0, symlink("loop1", (dir / "loop2").c_str()));
    CFileLister lister;
    testing::internal::CaptureStderr();
    const bool listed = lister.list(dir.path());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(listed);
    // Because "linkdir" resolves to a directory, it sorts with "target" among the directories. The
    // links that cannot be followed sort with the files.
    EXPECT_EQ(std::vector<std::string>(
                  {"..", "linkdir", "target", "dangling", "data", "linkfile", "loop1", "loop2"}),
              names(lister));
    EXPECT_EQ(3u, nbDirectories(lister));
    // Index 3 is "dangling". Its size is the length of the absolute path it holds.
    EXPECT_EQ(nowhere.size(), lister[3].m_size);
    // A link to a file has the size of its target.
    EXPECT_EQ(5u, lister[5].m_size);
    // Index 6 is "loop1", whose link text "loop2" is 5 bytes long. This checks the size of a link
    // that cannot be followed.
    EXPECT_EQ(5u, lister[6].m_size);
    // Links that cannot be followed are listed without any error output.
    EXPECT_EQ("", err);
}

TEST(CFileListerTest, FailedListKeepsThePreviousListing)
{
    TempDir dir;
    makeDir(dir / "sub");
    writeFile(dir / "file", "x");
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    const std::vector<std::string> before = names(lister);
    // A regular file and a path that does not exist both fail when opened as a directory.
    const std::string paths[] = {dir / "file", dir / "missing"};
    for (const std::string& path : paths)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(lister.list(path));
        EXPECT_EQ("CFileLister::list: Error opening dir " + path + "\n",
                  testing::internal::GetCapturedStderr());
        // Each failed list leaves the names and the directory count of the earlier listing
        // untouched.
        EXPECT_EQ(before, names(lister));
        EXPECT_EQ(2u, nbDirectories(lister));
    }
}

TEST(CFileListerTest, KindsTheFolderDoesNotTellAreLookedUp)
{
    TempDir dir;
    makeDir(dir / "b dir");
    makeDir(dir / "A dir");
    writeFile(dir / "a file", "123");
    ASSERT_EQ(0, symlink("b dir", (dir / "link to dir").c_str()));
    ASSERT_EQ(0, symlink("a file", (dir / "link to file").c_str()));
    CFileLister told;
    ASSERT_TRUE(told.list(dir.path()));
    FaultyFolders folders;
    // While folders is in scope, entry kinds come back unknown, so the lister has to find each
    // entry's kind some other way. The result must equal the listing built from the kinds the
    // folder reports.
    folders.unknownKinds();
    CFileLister lookedUp;
    ASSERT_TRUE(lookedUp.list(dir.path()));
    EXPECT_EQ(
        std::vector<std::string>({"..", "A dir", "b dir", "link to dir", "a file", "link to file"}),
        names(lookedUp));
    EXPECT_EQ(names(told), names(lookedUp));
    // "..", "A dir", "b dir" and the link that resolves to "b dir".
    EXPECT_EQ(4u, nbDirectories(lookedUp));
    // "link to file" gets its target's 3 bytes, not the 6 bytes of its link text "a file", so the
    // lookup followed the link.
    EXPECT_EQ(3u, lookedUp[5].m_size);
}

TEST(CFileListerTest, AFolderNotReadToItsEndIsNoListing)
{
    TempDir dir;
    makeDir(dir / "sub");
    for (int i = 0; i < 10; ++i)
        writeFile(dir / ("sub/f" + std::to_string(i)));
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    const std::vector<std::string> before = names(lister);
    FaultyFolders folders;
    // Reading of "sub" is made to fail with EIO before its end, as the expected message shows.
    folders.failReading(dir / "sub", 4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lister.list(dir / "sub"));
    EXPECT_EQ("CFileLister::list: Error reading dir " + (dir / "sub") + ": " +
                  std::string(strerror(EIO)) + "\n",
              testing::internal::GetCapturedStderr());
    // A read that stops part way keeps the previous listing, just as a failed open does.
    EXPECT_EQ(before, names(lister));
}

TEST(CFileListerTest, ListReplacesTheWholeListing)
{
    TempDir first;
    TempDir second;
    makeDir(first / "old");
    writeFile(first / "old.txt");
    writeFile(second / "new.txt");
    CFileLister lister;
    ASSERT_TRUE(lister.list(first.path()));
    ASSERT_TRUE(lister.list(second.path()));
    // No entry of the first folder survives the second list.
    EXPECT_EQ(std::vector<std::string>({"..", "new.txt"}), names(lister));
    EXPECT_EQ(1u, nbDirectories(lister));
}

TEST(CFileListerTest, SearchDirFindsOnlyDirectoriesByExactName)
{
    TempDir dir;
    makeDir(dir / "Music");
    makeDir(dir / "music2");
    writeFile(dir / "notes");
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    struct Case
    {
        const char* name;
        unsigned int index;
    } cases[] = {
        {"Music", 1}, {"music2", 2}, {"music", 0}, {"MUSIC2", 0},
        {"Mus", 0},   {"notes", 0},  {"..", 0},    {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, lister.searchDir(c.name)) << "'" << c.name << "'";
}

TEST(CFileListerTest, SizesOfFilesAndDirectoriesFromStat)
{
    TempDir dir;
    writeFile(dir / "three", "abc");
    writeFile(dir / "empty");
    makeDir(dir / "sub");
    // Sparse: takes no space, stat reports 5 GiB.
    const unsigned long long fiveGiB = 5ULL << 30;
    writeFile(dir / "huge");
    // truncate extends the empty file to its full size without writing any data.
    ASSERT_EQ(0, truncate((dir / "huge").c_str(), static_cast<off_t>(fiveGiB)));
    struct stat info;
    // A directory's size is whatever stat reports for it, not a fixed value.
    ASSERT_EQ(0, stat((dir / "sub").c_str(), &info));
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    // Files sort as "empty", "huge", "three".
    ASSERT_EQ(std::vector<std::string>({"..", "sub", "empty", "huge", "three"}), names(lister));
    EXPECT_EQ(static_cast<File_utils::T_SIZE>(info.st_size), lister[1].m_size);
    EXPECT_EQ(0u, lister[2].m_size);
    EXPECT_EQ(fiveGiB, lister[3].m_size);
    EXPECT_EQ(3u, lister[4].m_size);
}
} // namespace

namespace
{
TEST(CFileListerTest, SizesAreLookedUpWhenFirstAskedFor)
{
    TempDir dir;
    writeFile(dir / "grows", "abc");
    writeFile(dir / "goes", "abc");
    CFileLister lister;
    ASSERT_TRUE(lister.list(dir.path()));
    // "..", "goes" and "grows".
    ASSERT_EQ(3u, lister.getNbTotal());
    EXPECT_EQ("goes", lister.getName(1));
    EXPECT_EQ("grows", lister.getName(2));
    // Neither the listing nor the names took a size: what is asked for
    // later is what is there then.
    writeFile(dir / "grows", "abcdef");
    ASSERT_EQ(0, unlink((dir / "goes").c_str()));
    // The first size asked for "grows" comes after it was rewritten, so it reads 6.
    EXPECT_EQ(6u, lister[2].m_size);
    EXPECT_EQ("goes", lister[1].m_name);
    // "goes" keeps its name in the listing. Its size reads 0 because the file is gone when the
    // size is first asked for.
    EXPECT_EQ(0u, lister[1].m_size);
    // A size once learnt stays with the listing; the next listing learns anew.
    writeFile(dir / "grows", "abcdefghi");
    // The size learnt above is cached, so the 9-byte rewrite is not seen.
    EXPECT_EQ(6u, lister[2].m_size);
    ASSERT_TRUE(lister.list(dir.path()));
    // After relisting, "grows" is index 1 because "goes" is gone, and its size is learnt again.
    EXPECT_EQ(9u, lister[1].m_size);
}

TEST(CFileListerTest, ASlowListingCallsItsNoticeOnce)
{
    TempDir dir;
    for (int i = 0; i < 600; ++i)
        writeFile(dir / ("f" + std::to_string(i)));
    makeDir(dir / "sub");
    int notices = 0;
    CFileLister lister;
    // Past its time at once: the notice comes once, and the listing is whole.
    lister.setSlowNotice([&notices] { ++notices; }, 0);
    ASSERT_TRUE(lister.list(dir.path()));
    EXPECT_EQ(1, notices);
    // 600 files, "sub" and "..".
    EXPECT_EQ(602u, lister.getNbTotal());
    EXPECT_EQ(2u, nbDirectories(lister));
    // An hour is never reached.
    lister.setSlowNotice([&notices] { ++notices; }, 3600 * 1000);
    ASSERT_TRUE(lister.list(dir.path()));
    // With a limit of an hour the notice is not called again, so the count stays at 1.
    EXPECT_EQ(1, notices);
}
} // namespace
