#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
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
typedef CFileLister::T_ORDER Order;

std::vector<std::string> names(const CFileLister& lister)
{
    std::vector<std::string> result;
    for (unsigned int i = 0; i < lister.getNbTotal(); ++i)
        result.push_back(lister.getName(i));
    return result;
}

// Sets the time of the last change of an entry, seconds since the epoch.
void setTime(const std::string& path, const time_t seconds)
{
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

// One folder for every order: empty sub-folders (their sizes are equal, so
// they sort by name by size), files whose sizes, dates and extensions tie
// in pairs, a name with two dots, one without any, and hidden entries.
class CFileListerOrderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const time_t t0 = 1500000000;
        const struct
        {
            const char* name;
            std::size_t size;
            time_t time;
        } files[] = {
            {"b.txt", 300, t0 + 100},   {"A.md", 10, t0 + 300},  {"c", 200, t0 + 200},
            {".profile", 50, t0 + 400}, {"d.TXT", 10, t0 + 100}, {"archive.tar.gz", 1000, t0},
        };
        for (const auto& file : files)
        {
            writeFile(m_dir / file.name, std::string(file.size, 'x'));
            setTime(m_dir / file.name, file.time);
        }
        const struct
        {
            const char* name;
            time_t time;
        } dirs[] = {{"alpha", t0 + 10}, {"Beta", t0 + 50}, {".git", t0 + 30}};
        for (const auto& dir : dirs)
        {
            makeDir(m_dir / dir.name);
            setTime(m_dir / dir.name, dir.time);
        }
    }

    TempDir m_dir;
};

TEST_F(CFileListerOrderTest, EachOrderSortsFoldersThenFilesTiesByName)
{
    using S = CFileLister;
    const struct
    {
        Order order;
        std::vector<std::string> names;
    } cases[] = {
        // The defaults: the listing as it has always been.
        {Order(),
         {"..", ".git", "alpha", "Beta", ".profile", "A.md", "archive.tar.gz", "b.txt", "c",
          "d.TXT"}},
        {Order(S::T_SORT_NAME, true, true),
         {"..", "Beta", "alpha", ".git", "d.TXT", "c", "b.txt", "archive.tar.gz", "A.md",
          ".profile"}},
        {Order(S::T_SORT_NAME, false, false),
         {"..", "alpha", "Beta", "A.md", "archive.tar.gz", "b.txt", "c", "d.TXT"}},
        // No extension first (".profile" and "c"), then "gz" (the last dot's),
        // "md", and "txt" in either case.
        {Order(S::T_SORT_EXTENSION, false, true),
         {"..", ".git", "alpha", "Beta", ".profile", "c", "archive.tar.gz", "A.md", "b.txt",
          "d.TXT"}},
        {Order(S::T_SORT_EXTENSION, true, true),
         {"..", ".git", "alpha", "Beta", "b.txt", "d.TXT", "A.md", "archive.tar.gz", ".profile",
          "c"}},
        {Order(S::T_SORT_EXTENSION, false, false),
         {"..", "alpha", "Beta", "c", "archive.tar.gz", "A.md", "b.txt", "d.TXT"}},
        {Order(S::T_SORT_SIZE, false, true),
         {"..", ".git", "alpha", "Beta", "A.md", "d.TXT", ".profile", "c", "b.txt",
          "archive.tar.gz"}},
        {Order(S::T_SORT_SIZE, true, true),
         {"..", ".git", "alpha", "Beta", "archive.tar.gz", "b.txt", "c", ".profile", "A.md",
          "d.TXT"}},
        {Order(S::T_SORT_SIZE, true, false),
         {"..", "alpha", "Beta", "archive.tar.gz", "b.txt", "c", "A.md", "d.TXT"}},
        {Order(S::T_SORT_DATE, false, true),
         {"..", "alpha", ".git", "Beta", "archive.tar.gz", "b.txt", "d.TXT", "c", "A.md",
          ".profile"}},
        {Order(S::T_SORT_DATE, true, true),
         {"..", "Beta", ".git", "alpha", ".profile", "A.md", "c", "b.txt", "d.TXT",
          "archive.tar.gz"}},
        {Order(S::T_SORT_DATE, true, false),
         {"..", "Beta", "alpha", "A.md", "c", "b.txt", "d.TXT", "archive.tar.gz"}},
    };
    // The same with the kinds that the folder does not tell, looked up.
    for (const bool unknownKinds : {false, true})
    {
        std::unique_ptr<FaultyFolders> folders;
        if (unknownKinds)
        {
            folders.reset(new FaultyFolders);
            folders->unknownKinds();
        }
        for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            SCOPED_TRACE("case " + std::to_string(i) + (unknownKinds ? ", unknown kinds" : ""));
            CFileLister lister;
            lister.setOrder(cases[i].order);
            ASSERT_TRUE(lister.list(m_dir.path()));
            EXPECT_EQ(cases[i].names, names(lister));
            const unsigned int dirs = cases[i].order.showHidden ? 4 : 3;
            EXPECT_TRUE(lister.isDirectory(dirs - 1));
            EXPECT_FALSE(lister.isDirectory(dirs));
            // Sizes and dates learnt for the order are those of the files.
            for (unsigned int j = dirs; j < lister.getNbTotal(); ++j)
            {
                struct stat info;
                ASSERT_EQ(0, stat((m_dir / lister.getName(j)).c_str(), &info));
                EXPECT_EQ(static_cast<File_utils::T_SIZE>(info.st_size), lister[j].m_size);
                EXPECT_EQ(info.st_mtime, lister[j].m_time) << lister.getName(j);
            }
        }
    }
}

TEST_F(CFileListerOrderTest, AnOrderTakesEffectAtTheNextListing)
{
    CFileLister lister;
    ASSERT_TRUE(lister.list(m_dir.path()));
    const std::vector<std::string> byName = names(lister);
    const Order bySize = Order(CFileLister::T_SORT_SIZE, true, false);
    lister.setOrder(bySize);
    EXPECT_TRUE(lister.getOrder() == bySize);
    EXPECT_EQ(byName, names(lister));
    ASSERT_TRUE(lister.list(m_dir.path()));
    EXPECT_EQ("archive.tar.gz", lister.getName(3));
    // A copy lists the same way.
    CFileLister copy(lister);
    ASSERT_TRUE(copy.list(m_dir.path()));
    EXPECT_EQ(names(lister), names(copy));
}

// Listing by name or extension looks nothing up (bar the links, which may
// lead to folders); by size or date every entry is looked up once while
// listing, and the sizes shown afterwards cost nothing more. Where the
// folder does not tell the kinds, the one lookup that finds the kind gives
// size and date as well.
TEST(CFileListerLookUpTest, EachEntryIsLookedUpOnceAtMostAndOnlyWhenTheOrderNeedsIt)
{
    TempDir dir;
    const unsigned int nbFiles = 40;
    for (unsigned int i = 0; i < nbFiles; ++i)
        writeFile(dir / ("f" + std::to_string(i) + ".dat"), std::string(i, 'x'));
    makeDir(dir / "sub1");
    makeDir(dir / "sub2");
    writeFile(dir / ".hidden");
    ASSERT_EQ(0, symlink("f1.dat", (dir / "link").c_str()));
    // Entries other than "..": the files, the folders, the hidden file, the link.
    const unsigned long nbEntries = nbFiles + 4;
    const struct
    {
        CFileLister::T_SORT sort;
        bool showHidden;
        bool unknownKinds;
        unsigned long listing;
        // Lookups after every entry's size has been asked for.
        unsigned long afterSizes;
    } cases[] = {
        {CFileLister::T_SORT_NAME, true, false, 1, nbEntries},
        {CFileLister::T_SORT_EXTENSION, true, false, 1, nbEntries},
        {CFileLister::T_SORT_SIZE, true, false, nbEntries, nbEntries},
        {CFileLister::T_SORT_DATE, true, false, nbEntries, nbEntries},
        // Left out, the hidden file is not looked up either.
        {CFileLister::T_SORT_SIZE, false, false, nbEntries - 1, nbEntries - 1},
        {CFileLister::T_SORT_NAME, true, true, nbEntries + 1, nbEntries + 1},
        {CFileLister::T_SORT_SIZE, true, true, nbEntries + 1, nbEntries + 1},
        {CFileLister::T_SORT_DATE, true, true, nbEntries + 1, nbEntries + 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sort) + (c.showHidden ? "" : ", hidden left out") +
                     (c.unknownKinds ? ", unknown kinds" : ""));
        std::unique_ptr<FaultyFolders> folders;
        if (c.unknownKinds)
        {
            folders.reset(new FaultyFolders);
            folders->unknownKinds();
        }
        CFileLister lister;
        lister.setOrder(Order(c.sort, true, c.showHidden));
        ASSERT_TRUE(lister.list(dir.path()));
        EXPECT_EQ(c.listing, lister.getNbLookUps());
        for (unsigned int i = 0; i < lister.getNbTotal(); ++i)
            static_cast<void>(lister[i]);
        // Twice: a size once learnt is kept.
        for (unsigned int i = 0; i < lister.getNbTotal(); ++i)
            static_cast<void>(lister[i]);
        EXPECT_EQ(c.afterSizes, lister.getNbLookUps());
    }
}
} // namespace
