// What a cut copy leaves, and what the cleaner takes away: only entries the
// source has, that were not there before or were cut while being rewritten;
// nothing when the look before could not read everything.
#include <gtest/gtest.h>

#include <string>

#include "CCutCleaner.h"
#include "CTreeWalk.h"
#include "TestSupport.h"
#include "TreeListing.h"

using TestSupport::makeDir;
using TestSupport::TempDir;
using TestSupport::writeFile;
using TreeListing::T_LISTING;

namespace
{
class CutCleaner : public testing::Test
{
protected:
    CutCleaner() : m_src(m_root / "src"), m_dst(m_root / "dst")
    {
        makeDir(m_src);
        writeFile(m_src + "/one", "1111");
        makeDir(m_src + "/sub");
        writeFile(m_src + "/sub/two", "2222");
        writeFile(m_src + "/sub/three", "3333");
    }

    // Runs the cleaner to its end in small steps.
    void clean(const CTreeWalk::T_SNAPSHOT& before, const bool complete)
    {
        m_cleaner.start(m_src, m_dst, before, complete, true);
        while (!m_cleaner.step(1))
        {
        }
    }

    T_LISTING files() const { return TreeListing::list(m_root.path()); }

    TempDir m_root;
    const std::string m_src;
    const std::string m_dst;
    CCutCleaner m_cleaner;
};

TEST_F(CutCleaner, ANewTargetLosesWhatTheCommandMadeAndKeepsWhatItCannotHaveMade)
{
    makeDir(m_dst);
    writeFile(m_dst + "/one", "1111");
    makeDir(m_dst + "/sub");
    writeFile(m_dst + "/sub/two", "22");
    // Not in the source: another program's.
    writeFile(m_dst + "/sub/theirs", "x");
    clean(CTreeWalk::T_SNAPSHOT(), true);
    EXPECT_FALSE(m_cleaner.isWhole());
    EXPECT_TRUE(m_cleaner.removedAny());
    EXPECT_EQ((T_LISTING{{"/src", "dir"},
                         {"/src/one", "file:1111"},
                         {"/src/sub", "dir"},
                         {"/src/sub/three", "file:3333"},
                         {"/src/sub/two", "file:2222"},
                         {"/dst", "dir"},
                         {"/dst/sub", "dir"},
                         {"/dst/sub/theirs", "file:x"}}),
              files());
    // The folder that still holds another's file could not go.
    EXPECT_EQ(std::vector<std::string>({m_dst + "/sub", m_dst}), m_cleaner.getLeft());
}

TEST_F(CutCleaner, AnExistingTargetKeepsWhatWasThereAndLosesTheCutAndTheNew)
{
    makeDir(m_dst);
    writeFile(m_dst + "/one", "old one, longer");
    writeFile(m_dst + "/mine", "mine");
    makeDir(m_dst + "/sub");
    writeFile(m_dst + "/sub/three", "old");
    CTreeWalk walk;
    walk.startSnapshot(m_dst);
    walk.finish();
    const CTreeWalk::T_SNAPSHOT before = walk.getSnapshot();
    // The command rewrote one whole, cut three, and made two.
    writeFile(m_dst + "/one", "1111");
    writeFile(m_dst + "/sub/three", "33");
    writeFile(m_dst + "/sub/two", "2222");
    clean(before, true);
    EXPECT_FALSE(m_cleaner.isWhole());
    EXPECT_TRUE(m_cleaner.getLeft().empty());
    T_LISTING expected = TreeListing::list(m_root.path());
    expected.erase("/dst/sub/three");
    expected.erase("/dst/sub/two");
    EXPECT_EQ(expected, files());
    EXPECT_EQ("file:1111", files()["/dst/one"]);
    EXPECT_EQ("file:mine", files()["/dst/mine"]);
}

TEST_F(CutCleaner, AnOlderFileOfAnotherSizeThatTheCommandDidNotReachStays)
{
    makeDir(m_dst);
    makeDir(m_dst + "/sub");
    writeFile(m_dst + "/sub/two", "older and longer");
    writeFile(m_dst + "/sub/three", "old");
    CTreeWalk walk;
    walk.startSnapshot(m_dst);
    walk.finish();
    const CTreeWalk::T_SNAPSHOT before = walk.getSnapshot();
    // The command was cut after it made one: two and three are untouched.
    writeFile(m_dst + "/one", "11");
    clean(before, true);
    EXPECT_FALSE(m_cleaner.isWhole());
    EXPECT_EQ("file:older and longer", files()["/dst/sub/two"]);
    EXPECT_EQ("file:old", files()["/dst/sub/three"]);
    EXPECT_EQ(0u, files().count("/dst/one")) << "the cut new file goes";
}

TEST_F(CutCleaner, NothingIsRemovedWhenTheLookBeforeWasIncompleteOrTheCopyIsWhole)
{
    makeDir(m_dst);
    writeFile(m_dst + "/one", "1");
    const T_LISTING cut = files();
    clean(CTreeWalk::T_SNAPSHOT(), false);
    EXPECT_TRUE(m_cleaner.wasSkipped());
    EXPECT_FALSE(m_cleaner.removedAny());
    EXPECT_EQ(cut, files());

    system(("rm -rf '" + m_dst + "' && cp -r '" + m_src + "' '" + m_dst + "'").c_str());
    const T_LISTING whole = files();
    clean(CTreeWalk::T_SNAPSHOT(), true);
    EXPECT_TRUE(m_cleaner.isWhole());
    EXPECT_FALSE(m_cleaner.removedAny());
    EXPECT_EQ(whole, files());
}
} // namespace
