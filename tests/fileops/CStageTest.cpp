// The temporary folder of a copy: made, emptied into the final names (a
// merge entry by entry, links and hard links replaced, never written
// through), and dropped.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "CStage.h"
#include "RecordingFileSystem.h"
#include "TestSupport.h"
#include "TreeListing.h"

using TestSupport::makeDir;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;
using TreeListing::T_LISTING;

namespace
{
typedef std::vector<std::string> T_TEXTS;

TEST(Stage, AMergePlacesEachEntryAndLeavesWhatItCannotReplace)
{
    TempDir root;
    RecordingFileSystem fs(root.path());
    const std::string dst = root / "dst";
    makeDir(dst);
    writeFile(root / "outside", "theirs");
    // The final folder: a file, a link and a hard link to the file outside,
    // a folder and a file where the copy has the other kind, an old file
    // nothing replaces, and a file in the way of a whole folder copy.
    makeDir(dst + "/d");
    writeFile(dst + "/d/file", "old");
    symlink("../../outside", (dst + "/d/link").c_str());
    link((root / "outside").c_str(), (dst + "/d/hard").c_str());
    makeDir(dst + "/d/folder");
    writeFile(dst + "/d/folder/inner", "old inner");
    writeFile(dst + "/d/plain", "old plain");
    writeFile(dst + "/d/keep", "mine");
    writeFile(dst + "/e", "a file where a folder goes");

    CStage stage(fs);
    ASSERT_TRUE(stage.make(dst));
    EXPECT_EQ(dst + "/", stage.getPath().substr(0, dst.size() + 1));
    const std::string d = stage.writtenPath("/anywhere/d");
    makeDir(d);
    for (const char* name : {"file", "link", "hard"})
        writeFile(d + "/" + name, std::string("new ") + name);
    writeFile(d + "/folder", "a file where a folder is");
    makeDir(d + "/plain");
    makeDir(d + "/new");
    writeFile(d + "/new/x", "x");
    makeDir(stage.writtenPath("/anywhere/e"));
    writeFile(stage.writtenPath("/anywhere/e") + "/y", "y");

    stage.startPlacing({{d, dst + "/d"}, {stage.writtenPath("/anywhere/e"), dst + "/e"}});
    while (!stage.place(1))
    {
    }
    EXPECT_EQ(std::vector<std::size_t>({1}), stage.getPlaced()) << "e whole, d not";
    EXPECT_EQ(T_TEXTS({"d/folder not replaced (a folder is there)",
                       "d/plain not replaced (a file is there)"}),
              stage.getProblems());
    EXPECT_FALSE(stage.drop()) << "what was not replaced is left in it";
    EXPECT_EQ(0, system(("rm -rf " + stage.getPath()).c_str()));
    stage.forget();

    const T_LISTING after = TreeListing::list(root.path());
    EXPECT_EQ((T_LISTING{{"/dst", "dir"},
                         {"/dst/d", "dir"},
                         {"/dst/d/file", "file:new file"},
                         {"/dst/d/folder", "dir"},
                         {"/dst/d/folder/inner", "file:old inner"},
                         {"/dst/d/hard", "file:new hard"},
                         {"/dst/d/keep", "file:mine"},
                         {"/dst/d/link", "file:new link"},
                         {"/dst/d/new", "dir"},
                         {"/dst/d/new/x", "file:x"},
                         {"/dst/d/plain", "file:old plain"},
                         {"/dst/e", "dir"},
                         {"/dst/e/y", "file:y"},
                         {"/outside", "file:theirs"}}),
              after);
}

TEST(Stage, AnEmptiedFolderIsDroppedAtOnceAndNoneIsMadeWhereNoneCanBe)
{
    TempDir root;
    RecordingFileSystem fs(root.path());
    CStage stage(fs);
    ASSERT_TRUE(stage.make(root.path()));
    EXPECT_TRUE(stage.drop());
    EXPECT_FALSE(stage.isMade());
    EXPECT_TRUE(TestSupport::listDir(root.path()).empty());

    fs.fail("mkdir", 2, EACCES);
    EXPECT_FALSE(stage.make(root.path()));
    EXPECT_FALSE(stage.isMade());
    EXPECT_EQ(T_TEXTS({"mkdir /<tmp>", "rmdir /<tmp>", "mkdir /<tmp>"}), fs.events());
}
} // namespace
