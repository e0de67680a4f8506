/*
 * Tests the checks made before a copy or move lands in a destination: FAT name rules, case
 * folding, rounding to clusters, folder entry sizes, whether a destination lies inside a source,
 * and the transfer check that applies them to each selected item. The Transfer fixture makes a
 * source and a destination folder under one temporary root. It runs
 * TransferCheckRun::checkTransfer with file-system facts built by fsOf, so the FAT rules can be
 * tested on any disk. CTransferCheck is driven step by step and compared with the one-go result,
 * and CTreeWalk's counts are the reference for bytes and entries. FaultyFolders makes chosen
 * folders fail to open or read, or hides entry kinds, and each test creates it just before the
 * checks it should affect.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CTransferCheck.h"
#include "CTreeWalk.h"
#include "Check_utils.h"
#include "FaultyFolders.h"
#include "TestSupport.h"
#include "TransferCheckRun.h"

using namespace TestSupport;
using Check_utils::T_FINDING;
using Check_utils::T_FS;
using Check_utils::T_ITEM;
using Check_utils::T_PROBLEM;
using Check_utils::T_TRANSFER;

namespace
{
// The block size of every file system made by fsOf, so each expected "needed" figure below is a
// multiple of it.
const Check_utils::T_SIZE kCluster = 4096;

// The facts of a FAT card, or of another file system, with 4 KiB blocks on
// the device of the given folder.
T_FS fsOf(const std::string& folder, const bool fat)
{
    // Only st_dev comes from the real folder, so source and destination under one root are on one
    // device and a move between them counts as within one file system. The other fields are fixed,
    // so results do not depend on the disk the tests run on.
    struct stat info;
    stat(folder.c_str(), &info);
    T_FS fs = {true, fat, kCluster, 1ULL << 40, info.st_dev};
    return fs;
}

// A file of the given size without its data (sparse).
void makeSized(const std::string& path, const off_t size)
{
    // writeFile without content creates an empty file, and truncate then extends it without
    // writing data. This lets the 4 GiB case below run without filling the disk.
    writeFile(path);
    ASSERT_EQ(0, truncate(path.c_str(), size)) << path;
}

// Renders each finding as "name (problem text)", the form the expected lists use, in the order the
// check reported them.
std::vector<std::string> findingTexts(const T_ITEM& item)
{
    std::vector<std::string> texts;
    for (const T_FINDING& finding : item.findings)
        texts.push_back(finding.name + " (" + Check_utils::problemText(finding.problem) + ")");
    return texts;
}

// Each name is either kept as given, refused, or stored under another name. For example, a leading
// space or dot is kept, while a trailing space or "..." is refused and a trailing dot is changed.
TEST(Check_utils, FatNameRulesAsMeasuredOnVfat)
{
    // "a\x7f" "b" is split in two because a hex escape takes every hex digit after it, so "\x7fb"
    // would be read as a single escape instead of \x7f followed by b.
    const struct
    {
        const char* name;
        Check_utils::T_NAME expected;
    } cases[] = {
        {"a.txt", Check_utils::T_NAME_KEPT},
        {" lead", Check_utils::T_NAME_KEPT},
        {"a+b,c;d=e[f]", Check_utils::T_NAME_KEPT},
        {"a\x7f"
         "b",
         Check_utils::T_NAME_KEPT},
        {"na\xc3\xafve", Check_utils::T_NAME_KEPT},
        {".hidden", Check_utils::T_NAME_KEPT},
        {"a\"b", Check_utils::T_NAME_REFUSED},
        {"a*b", Check_utils::T_NAME_REFUSED},
        {"a:b", Check_utils::T_NAME_REFUSED},
        {"a<b", Check_utils::T_NAME_REFUSED},
        {"a>b", Check_utils::T_NAME_REFUSED},
        {"a?b", Check_utils::T_NAME_REFUSED},
        {"a\\b", Check_utils::T_NAME_REFUSED},
        {"a|b", Check_utils::T_NAME_REFUSED},
        {"tab\there", Check_utils::T_NAME_REFUSED},
        {"line\nfeed", Check_utils::T_NAME_REFUSED},
        {"\x1f", Check_utils::T_NAME_REFUSED},
        {"trail ", Check_utils::T_NAME_REFUSED},
        {"...", Check_utils::T_NAME_REFUSED},
        {"trail.", Check_utils::T_NAME_CHANGED},
        {"x.y.", Check_utils::T_NAME_CHANGED},
    };
    // The name is streamed on failure so a broken row can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Check_utils::fatName(c.name)) << c.name;
}

TEST(Check_utils, CaseFoldingRoundingAndEntrySizes)
{
    // Folding also applies to multibyte UTF-8 letters, not only to ASCII, as the next line checks.
    EXPECT_EQ("readme.txt", Check_utils::foldCase("README.TXT"));
    EXPECT_EQ("\xc3\x89t\xc3\xa9", Check_utils::foldCase("\xc3\x89T\xc3\xa9"));
    // Zero stays zero, so an empty file takes no cluster. Otherwise the value goes up to the next
    // multiple: 1 → 4096, 4096 → 4096, 4097 → 8192. With a unit of 1, nothing changes.
    EXPECT_EQ(0u, Check_utils::roundUp(0, kCluster));
    EXPECT_EQ(kCluster, Check_utils::roundUp(1, kCluster));
    EXPECT_EQ(kCluster, Check_utils::roundUp(kCluster, kCluster));
    EXPECT_EQ(2 * kCluster, Check_utils::roundUp(kCluster + 1, kCluster));
    EXPECT_EQ(5u, Check_utils::roundUp(5, 1));
    // A short name and one long-name entry per 13 characters.
    EXPECT_EQ(64u, Check_utils::fatEntryBytes("file123"));
    // 13 characters still fit one long-name entry: 32 bytes for the short entry plus 32 for the
    // long one makes 64. At 14 characters, two long entries are needed: 32 + 2 × 32 = 96.
    EXPECT_EQ(64u, Check_utils::fatEntryBytes("thirteen_char"));
    EXPECT_EQ(96u, Check_utils::fatEntryBytes("fourteen_chars"));
}

// The first argument is the folder and the second the path tested. "ab" is not inside "a" even
// though its text starts with it, so the comparison is by whole components. A path with ".." or a
// trailing slash, and a link, are resolved first. A path that does not exist is never inside, and
// everything is inside "/".
TEST(Check_utils, InsideMeansTheFolderItselfOrBelowAfterResolvingLinks)
{
    TempDir root;
    makeDir(root / "a");
    makeDir(root / "a/b");
    makeDir(root / "ab");
    ASSERT_EQ(0, symlink((root / "a/b").c_str(), (root / "link").c_str()));
    EXPECT_TRUE(Check_utils::isInside(root / "a", root / "a"));
    EXPECT_TRUE(Check_utils::isInside(root / "a", root / "a/b"));
    EXPECT_TRUE(Check_utils::isInside(root / "a", root / "ab/../a/b/"));
    EXPECT_TRUE(Check_utils::isInside(root / "a", root / "link"));
    EXPECT_FALSE(Check_utils::isInside(root / "a", root / "ab"));
    EXPECT_FALSE(Check_utils::isInside(root / "a/b", root / "a"));
    EXPECT_FALSE(Check_utils::isInside(root / "a", root / "missing"));
    EXPECT_TRUE(Check_utils::isInside("/", root / "a"));
}

// A selection with one entry of every kind, against a destination that
// already holds some names.
class Transfer : public testing::Test
{
protected:
    // m_src and m_dst are built from m_root. This only works because m_root is declared before
    // them, and members are constructed in declaration order.
    Transfer() : m_src(m_root / "src"), m_dst(m_root / "dst")
    {
        makeDir(m_src);
        makeDir(m_dst);
    }

    // The file-system facts are those of m_dst. Since the source shares its device, a move here is
    // always within one file system.
    T_TRANSFER check(const std::vector<std::string>& names, const bool fat, const bool move = false)
    {
        std::vector<std::string> sources;
        for (const std::string& name : names)
            sources.push_back(m_src + "/" + name);
        return TransferCheckRun::checkTransfer(sources, m_dst, move, fsOf(m_dst, fat));
    }

    // Must stay declared before m_src and m_dst, which are initialised from it.
    TempDir m_root;
    const std::string m_src;
    const std::string m_dst;
};

TEST_F(Transfer, OnFatEveryEntryTheCardCannotHoldIsFoundWhereverItIs)
{
    writeFile(m_src + "/ok.txt", "1");
    writeFile(m_src + "/bad:name", "1");
    writeFile(m_src + "/trail.", "1");
    writeFile(m_src + "/readme.txt", "1");
    writeFile(m_src + "/README.TXT", "2");
    writeFile(m_src + "/notes.txt", "1");
    writeFile(m_dst + "/Notes.TXT", "other");
    writeFile(m_src + "/same.txt", "1");
    writeFile(m_dst + "/same.txt", "old");
    // 4294967296 bytes is exactly 4 GiB and is reported; one byte less, in fits.iso, is not.
    makeSized(m_src + "/big.iso", 4294967296LL);
    makeSized(m_src + "/fits.iso", 4294967295LL);
    makeDir(m_src + "/docs");
    writeFile(m_src + "/docs/a.txt", "1");
    writeFile(m_src + "/docs/A.TXT", "2");
    writeFile(m_src + "/docs/why?", "3");
    ASSERT_EQ(0, symlink("a.txt", (m_src + "/docs/link").c_str()));

    // Listed in the order of the selection: "readme.txt" comes first, so
    // "README.TXT" is the one that clashes.
    const std::vector<std::string> names = {"ok.txt",     "bad:name",  "trail.",   "readme.txt",
                                            "README.TXT", "notes.txt", "same.txt", "big.iso",
                                            "fits.iso",   "docs"};
    // On FAT, each selected name gets one item, in selection order, with its own findings.
    const T_TRANSFER result = check(names, true);
    ASSERT_EQ(names.size(), result.items.size());
    // same.txt matches the destination name exactly, so it replaces that file and is no clash.
    // notes.txt clashes with Notes.TXT already in the destination. Findings inside docs carry the
    // path from the selected folder down, and a link is itself a finding.
    const std::vector<std::vector<std::string>> expected = {
        {},
        {"bad:name (bad name)"},
        {"trail. (name ends in .)"},
        {},
        {"README.TXT (case clash)"},
        {"notes.txt (case clash)"},
        {},
        {"big.iso (4 GiB or more)"},
        {},
        {"docs/a.txt (case clash)", "docs/link (link)", "docs/why? (bad name)"},
    };
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(expected[i], findingTexts(result.items[i])) << names[i];
        // No destination here lies inside a source, so no item is flagged as going into itself.
        EXPECT_FALSE(result.items[i].intoItself) << names[i];
    }

    // Elsewhere than on FAT, none of this matters.
    for (const T_ITEM& item : check(names, false).items)
        EXPECT_TRUE(item.findings.empty()) << item.source;
}

TEST_F(Transfer, SpaceCountsEveryFileInWholeBlocksAndEveryNewFolder)
{
    writeFile(m_src + "/one", "1");
    writeFile(m_src + "/empty");
    makeSized(m_src + "/block", kCluster);
    makeSized(m_src + "/blockAndOne", kCluster + 1);
    makeDir(m_src + "/many");
    // 500 one-byte files, enough for the folder's entries to span several clusters.
    for (int i = 0; i < 500; ++i)
        writeFile(m_src + "/many/file" + std::to_string(i), "x");
    // A file it replaces counts as still taken: nothing is subtracted.
    writeFile(m_dst + "/one", std::string(3 * kCluster, 'x'));

    const std::vector<std::string> names = {"one", "empty", "block", "blockAndOne", "many"};
    const T_TRANSFER fat = check(names, true);
    ASSERT_EQ(names.size(), fat.items.size());
    // "one" needs a full cluster even though it replaces a three-cluster file in the destination.
    // The empty file needs none.
    EXPECT_EQ(kCluster, fat.items[0].needed);
    EXPECT_EQ(0u, fat.items[1].needed);
    EXPECT_EQ(kCluster, fat.items[2].needed);
    EXPECT_EQ(2 * kCluster, fat.items[3].needed);
    // 500 clusters of data; the folder's entries (64 bytes for each name
    // and for "." and "..") fill 8 clusters: 508, as vfat takes.
    EXPECT_EQ(508 * kCluster, fat.items[4].needed);

    // Elsewhere a folder takes one block.
    EXPECT_EQ(501 * kCluster, check(names, false).items[4].needed);
}

TEST_F(Transfer, AMoveWithinOneFileSystemNeedsNothingAndACopyIntoAFolderMergesWithIt)
{
    makeDir(m_src + "/docs");
    makeDir(m_src + "/docs/sub");
    writeFile(m_src + "/docs/sub/inner.txt", "1");
    writeFile(m_src + "/docs/new.txt", "1");
    makeDir(m_dst + "/docs");
    makeDir(m_dst + "/docs/sub");
    writeFile(m_dst + "/docs/sub/INNER.txt", "other");

    // A move within one file system only renames, so it needs no space and no checks are reported.
    const T_TRANSFER move = check({"docs"}, true, true);
    EXPECT_EQ(0u, move.items[0].needed);
    EXPECT_TRUE(move.items[0].findings.empty());

    // cp -r merges docs into the existing docs: only the files are new, and
    // "inner.txt" would land on a different entry of the card.
    const T_TRANSFER copy = check({"docs"}, true, false);
    EXPECT_EQ(2 * kCluster, copy.items[0].needed);
    EXPECT_EQ(std::vector<std::string>{"docs/sub/inner.txt (case clash)"},
              findingTexts(copy.items[0]));

    // From another file system a move copies everything.
    T_FS elsewhere = fsOf(m_dst, false);
    // Shifting the device makes the destination look like another file system, so the move copies
    // everything. That is two files plus the folders docs and sub, at one block each off FAT: 4
    // clusters.
    elsewhere.device += 1;
    const T_TRANSFER across =
        TransferCheckRun::checkTransfer({m_src + "/docs"}, m_dst, true, elsewhere);
    EXPECT_EQ(4 * kCluster, across.items[0].needed);
}

// Both a copy and a move, into the folder itself and into a folder below it. Only the folder is
// refused; the file next to it is checked as usual.
TEST_F(Transfer, AFolderIntoItselfOrBelowItselfIsRefusedAndCountsNothing)
{
    makeDir(m_src + "/deep");
    makeDir(m_src + "/deep/er");
    writeFile(m_src + "/deep/er/file", "1");
    writeFile(m_src + "/file", "1");
    for (const bool move : {false, true})
    {
        for (const std::string& destination : {m_src + "/deep", m_src + "/deep/er"})
        {
            const T_TRANSFER result = TransferCheckRun::checkTransfer(
                {m_src + "/deep", m_src + "/file"}, destination, move, fsOf(m_src, false));
            ASSERT_EQ(2u, result.items.size());
            EXPECT_TRUE(result.items[0].intoItself) << destination;
            // A refused item counts no space at all.
            EXPECT_EQ(0u, result.items[0].needed);
            EXPECT_FALSE(result.items[1].intoItself);
        }
    }
    // Into its own parent, where it already is, is no such case.
    EXPECT_FALSE(
        TransferCheckRun::checkTransfer({m_src + "/deep"}, m_src, false, fsOf(m_src, false))
            .items[0]
            .intoItself);
}

// Ten files, f0 to f9, pushed well past one step's share of entries, plus a name clash and a bad
// name deeper down.
TEST_F(Transfer, ALittleAtATimeFindsWhatOneGoFinds)
{
    makeDir(m_src + "/deep");
    for (int i = 0; i < 150; ++i)
        writeFile(m_src + "/deep/f" + std::to_string(i), std::string(i, 'x'));
    makeDir(m_src + "/deep/sub");
    writeFile(m_src + "/deep/sub/bad|name", "1");
    writeFile(m_src + "/deep/F1", "1");
    writeFile(m_src + "/top.txt", "1");
    const std::vector<std::string> sources = {m_src + "/deep", m_src + "/top.txt"};
    const T_TRANSFER whole =
        TransferCheckRun::checkTransfer(sources, m_dst, false, fsOf(m_dst, true));

    // No time at all: every step looks at a few entries only.
    CTransferCheck check(sources, m_dst, false, fsOf(m_dst, true));
    // Starts at 1 because the step that returns true and ends the loop is not counted inside it.
    int nbSteps = 1;
    // A time budget of zero, so each step does only the least it can.
    while (!check.step(0))
    {
        ++nbSteps;
        // Every unfinished step is still inside deep; top.txt is only reached by the step that
        // finishes.
        EXPECT_EQ("deep", check.getCurrentName());
    }
    EXPECT_GT(nbSteps, 2);
    // deep itself, its 150 f-files, sub, bad|name inside it, F1, and top.txt: 155.
    EXPECT_EQ(155u, check.getNbEntries());
    const T_TRANSFER& stepped = check.getResult();
    ASSERT_EQ(2u, stepped.items.size());
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(whole.items[i].needed, stepped.items[i].needed);
        EXPECT_EQ(findingTexts(whole.items[i]), findingTexts(stepped.items[i]));
    }
    // f1 clashes with F1, and the bad name is found two levels down.
    EXPECT_EQ((std::vector<std::string>{"deep/f1 (case clash)", "deep/sub/bad|name (bad name)"}),
              findingTexts(stepped.items[0]));
    // A block for each file but the empty one (151); the 152 names of deep
    // take 3 blocks, those of sub one.
    EXPECT_EQ(155 * kCluster, stepped.items[0].needed);
}

TEST_F(Transfer, EachWalkedItemIsMeasuredAsTheOperationsOwnWalkCountsIt)
{
    writeFile(m_src + "/five", "12345");
    makeDir(m_src + "/docs");
    makeDir(m_src + "/docs/sub");
    writeFile(m_src + "/docs/a", "abc");
    writeFile(m_src + "/docs/sub/b", std::string(5000, 'b'));
    ASSERT_EQ(0, symlink("a", (m_src + "/docs/link").c_str()));
    const std::vector<std::string> names = {"five", "docs", "missing"};
    std::vector<std::string> sources;
    for (const std::string& name : names)
        sources.push_back(m_src + "/" + name);
    CTreeWalk walk;
    // The reference walk covers the same three sources, including the missing one, so it lines up
    // item by item with the check.
    walk.start(sources);
    walk.finish();
    for (const bool fat : {false, true})
    {
        const T_TRANSFER result = check(names, fat);
        ASSERT_EQ(3u, result.items.size());
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_TRUE(result.items[i].measured) << names[i];
            // getBytesBefore and getEntriesBefore are running totals with one more element than
            // there are sources. So the difference between neighbours is one source's share, for
            // example element 2 minus element 1 for docs.
            EXPECT_EQ(walk.getBytesBefore()[i + 1] - walk.getBytesBefore()[i],
                      result.items[i].bytes)
                << names[i];
            EXPECT_EQ(walk.getEntriesBefore()[i + 1] - walk.getEntriesBefore()[i],
                      result.items[i].entries)
                << names[i];
        }
    }
    // a and sub/b; the link is no regular file.
    EXPECT_EQ(5003u, check({"docs"}, false).items[0].bytes);
    // docs, sub, a, b and the link: the link counts as an entry but adds no bytes.
    EXPECT_EQ(5u, check({"docs"}, false).items[0].entries);

    // Not walked: a move within one file system, a folder into itself, and
    // anything when nothing is known of the destination.
    EXPECT_FALSE(check({"docs"}, false, true).items[0].measured);
    EXPECT_FALSE(TransferCheckRun::checkTransfer({m_src + "/docs"}, m_src + "/docs/sub", false,
                                                 fsOf(m_src, false))
                     .items[0]
                     .measured);
    T_FS unknown = fsOf(m_dst, false);
    // With the destination marked unknown, the check walks nothing, not even a plain file.
    unknown.valid = false;
    EXPECT_FALSE(TransferCheckRun::checkTransfer({m_src + "/five"}, m_dst, false, unknown)
                     .items[0]
                     .measured);
}

TEST_F(Transfer, AFolderThatCannotBeReadIsAFindingNotAShortCount)
{
    makeDir(m_src + "/docs");
    makeDir(m_src + "/docs/sub");
    for (int i = 0; i < 5; ++i)
        writeFile(m_src + "/docs/sub/f" + std::to_string(i), "12345");
    writeFile(m_src + "/notes.txt", "n");
    const struct
    {
        const char* what;
        const char* folder;
        // When false, reading the folder fails after two entries instead of failing to open.
        bool refused; // else a read error after two entries
        const char* finding;
    } cases[] = {
        {"a folder inside cannot be opened", "/docs/sub", true, "docs/sub (unreadable)"},
        {"a folder inside fails half way", "/docs/sub", false, "docs/sub (unreadable)"},
        {"the selected folder cannot be opened", "/docs", true, "docs (unreadable)"},
    };
    for (const auto& c : cases)
    {
        for (const bool fat : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fat ? " on FAT" : ""));
            FaultyFolders folders;
            if (c.refused)
                folders.refuseOpen(m_src + c.folder);
            else
                folders.failReading(m_src + c.folder, 2);
            const T_TRANSFER result = check({"docs", "notes.txt"}, fat);
            ASSERT_EQ(2u, result.items.size());
            // Either way, the folder that cannot be read becomes one "unreadable" finding on the
            // item that holds it. It is not a quietly smaller count. The other item is untouched.
            EXPECT_EQ(std::vector<std::string>{c.finding}, findingTexts(result.items[0]));
            EXPECT_TRUE(result.items[1].findings.empty());
        }
    }
    // Nothing to find when every folder reads.
    EXPECT_TRUE(check({"docs"}, false).items[0].findings.empty());
}

TEST_F(Transfer, KindsTheFolderDoesNotTellAreLookedUp)
{
    makeDir(m_src + "/docs");
    makeDir(m_src + "/docs/sub");
    writeFile(m_src + "/docs/sub/b", std::string(5000, 'b'));
    writeFile(m_src + "/docs/a", "abc");
    makeDir(m_dst + "/docs");
    makeDir(m_dst + "/docs/sub");
    for (const bool fat : {false, true})
    {
        const T_TRANSFER told = check({"docs"}, fat);
        FaultyFolders folders;
        // Entries then come without a kind, so the check must look each one up. The results must
        // match those from the folder listing.
        folders.unknownKinds();
        const T_TRANSFER lookedUp = check({"docs"}, fat);
        ASSERT_EQ(1u, lookedUp.items.size());
        EXPECT_EQ(told.items[0].needed, lookedUp.items[0].needed) << fat;
        EXPECT_EQ(5003u, lookedUp.items[0].bytes);
        // docs, sub, a and sub/b. docs and sub already exist in the destination, so only the files
        // need space.
        EXPECT_EQ(4u, lookedUp.items[0].entries);
        EXPECT_TRUE(lookedUp.items[0].findings.empty());
    }
}

// In each case the snapshot holds exactly the entries counted. Any folder that could not be opened
// or read leaves the walk incomplete.
TEST_F(Transfer, TheWalksCountWhatTheyCannotReadAsIncomplete)
{
    makeDir(m_src + "/docs");
    makeDir(m_src + "/docs/sub");
    writeFile(m_src + "/docs/sub/b", "12345");
    writeFile(m_src + "/docs/a", "abc");
    const struct
    {
        const char* what;
        bool unknown;
        bool refused;
        bool failing;
        File_utils::T_SIZE bytes;
        File_utils::T_SIZE entries;
        bool complete;
    } cases[] = {
        {"kinds told", false, false, false, 8, 4, true},
        {"kinds unknown", true, false, false, 8, 4, true},
        {"a folder cannot be opened", false, true, false, 3, 3, false},
        {"a read error", false, false, true, 0, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FaultyFolders folders;
        if (c.unknown)
            folders.unknownKinds();
        if (c.refused)
            folders.refuseOpen(m_src + "/docs/sub");
        if (c.failing)
            folders.failReading(m_src + "/docs", 0);
        CTreeWalk walk;
        walk.startSnapshot(m_src + "/docs");
        walk.finish();
        EXPECT_EQ(c.bytes, walk.getBytes());
        EXPECT_EQ(c.entries, walk.getEntries());
        EXPECT_EQ(c.entries, walk.getSnapshot().size());
        EXPECT_EQ(c.complete, walk.isComplete());
    }
}

TEST_F(Transfer, TheDestinationIsReadALittleAtATimeToo)
{
    // 300 names in the destination, more than one zero-budget step reads.
    for (int i = 0; i < 300; ++i)
        writeFile(m_dst + "/old" + std::to_string(i));
    makeDir(m_dst + "/docs");
    writeFile(m_dst + "/Notes.TXT", "other");
    makeDir(m_src + "/docs");
    writeFile(m_src + "/docs/a.txt", "1");
    writeFile(m_src + "/notes.txt", "1");
    CTransferCheck check({m_src + "/docs", m_src + "/notes.txt"}, m_dst, false, fsOf(m_dst, true));
    // The first step reads part of the destination and no source yet.
    EXPECT_FALSE(check.step(0));
    // No source entry has been counted yet, because the destination is read first.
    EXPECT_EQ(0u, check.getNbEntries());
    // Runs every remaining step without a time limit.
    check.finish();
    const T_TRANSFER& result = check.getResult();
    ASSERT_EQ(2u, result.items.size());
    // docs merges into the existing folder: its file takes a cluster, the
    // folder none; notes.txt would land on Notes.TXT.
    EXPECT_EQ(kCluster, result.items[0].needed);
    EXPECT_TRUE(result.items[0].findings.empty());
    EXPECT_EQ(std::vector<std::string>{"notes.txt (case clash)"}, findingTexts(result.items[1]));
}

TEST(Check_utils, TheFileSystemOfAFolderAndACaseBlindLookUp)
{
    TempDir root;
    // A real folder gives valid facts with a positive block size. A missing folder gives facts
    // marked invalid.
    const T_FS fs = Check_utils::fileSystemOf(root.path());
    EXPECT_TRUE(fs.valid);
    EXPECT_GT(fs.blockSize, 0u);
    EXPECT_FALSE(Check_utils::fileSystemOf(root / "missing").valid);
    // One type number is recognised as FAT and another is not.
    EXPECT_TRUE(Check_utils::isFatType(0x4d44));
    EXPECT_FALSE(Check_utils::isFatType(0xEF53));

    writeFile(root / "Game.TXT");
    // The lookup returns the name as it is on disk, whatever the case of the name asked for, and
    // an empty string when nothing matches.
    EXPECT_EQ("Game.TXT", Check_utils::findFolded(root.path(), "game.txt"));
    EXPECT_EQ("Game.TXT", Check_utils::findFolded(root.path(), "Game.TXT"));
    EXPECT_EQ("", Check_utils::findFolded(root.path(), "other"));
}
} // namespace
