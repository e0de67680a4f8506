// The flow of "Extract here" and "Extract to": archives made by the real zip
// and tar, extracted by the real unzip and tar of GNU and of BusyBox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Check_utils.h"
#include "Extract_utils.h"
#include "RecordingFileSystem.h"
#include "ScriptedUser.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
typedef std::vector<std::string> T_TEXTS;

// Puts a folder first on PATH for the life of the object.
class PathFirst
{
public:
    // When PATH is unset, "/usr/bin:/bin" is used, and that is also what the destructor puts back.
    explicit PathFirst(const std::string& folder)
        : m_oldPath(getenv("PATH") != NULL ? getenv("PATH") : "/usr/bin:/bin")
    {
        // The folder is prepended, so programs in it are found before the installed ones.
        setenv("PATH", (folder + ":" + m_oldPath).c_str(), 1);
    }
    ~PathFirst() { setenv("PATH", m_oldPath.c_str(), 1); }

private:
    const std::string m_oldPath;
};

// The tools of one test run: GNU's as installed, or BusyBox's unzip and tar
// as links first on PATH, as the device has them.
class Tools
{
public:
    // m_dir is declared before m_bin, so it already exists when m_bin is built from it.
    explicit Tools(const bool busybox) : m_bin(m_dir / "bin")
    {
        makeDir(m_bin);
        if (busybox)
        {
            const std::string box = outputOf("command -v busybox");
            // The first line of command -v's output is busybox's path. Each link is named after an
            // applet, so busybox runs as that tool.
            for (const char* applet : {"unzip", "tar"})
                symlink(box.substr(0, box.find('\n')).c_str(), (m_bin + "/" + applet).c_str());
        }
        // PATH changes only once the folder exists. For the GNU run the folder stays empty, so the
        // installed tools are found. m_path is declared last, so it is destroyed first and PATH is
        // restored before the folder is removed.
        m_path.reset(new PathFirst(m_bin));
    }
    const std::string& bin() const { return m_bin; }

private:
    TempDir m_dir;
    std::string m_bin;
    std::unique_ptr<PathFirst> m_path;
};

// Each TEST_P runs once per tool set, with the set's name passed as the parameter.
const char* const kToolSets[] = {"GNU", "BusyBox"};

// A folder that may be there already.
void folder(const std::string& path)
{
    // Failure, for example because the folder already exists, is ignored.
    mkdir(path.c_str(), 0755);
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

class ExtractFlow : public testing::TestWithParam<const char*>
{
protected:
    // Only the source and destination folders are made here; the tree folder is made by pack or by
    // the test itself.
    ExtractFlow() : m_tools(std::string(GetParam()) == "BusyBox"), m_fs(m_root.path())
    {
        makeDir(m_src);
        makeDir(m_dst);
    }

    // game/readme.txt, game/data/level1.bin, game/data/deep/x.txt and
    // top.txt, in the source folder, packed as name.
    std::string pack(const std::string& name, const std::string& files = "game top.txt")
    {
        // The empty suffix comes first, so the tree root is made before its subfolders.
        for (const char* path : {"", "/game", "/game/data", "/game/data/deep"})
            folder(m_tree + path);
        writeFile(m_tree + "/game/readme.txt", "read me");
        // The files are 7, 20000, 1 and 3 bytes, 20011 in all, which is the progress total the
        // stop test expects.
        writeFile(m_tree + "/game/data/level1.bin", std::string(20000, 'L'));
        writeFile(m_tree + "/game/data/deep/x.txt", "x");
        writeFile(m_tree + "/top.txt", "top");
        return make(name, files);
    }

    // Packs the files of the tree folder with the real zip or GNU tar.
    std::string make(const std::string& name, const std::string& files)
    {
        const std::string archive = m_src + "/" + name;
        std::string command = "cd '" + m_tree + "' && ";
        // Any name containing ".zip" goes to zip: -r recurses, -y stores links as links, -q keeps
        // it quiet.
        if (name.find(".zip") != std::string::npos)
            command += "zip -qry '" + archive + "' " + files;
        else
        {
            // "f.tar.xz" gives J and "e.tar.bz2" gives j. "b.tar" gives no flag, since ".tar" at 1
            // plus 4 equals its size, 5. "c.tar.gz" gives z, since 5 differs from 8. For "d.TGZ",
            // find returns npos and npos + 4 wraps to 3, which is not 5, so z again.
            const char* flag = name.find(".xz") != std::string::npos    ? "J"
                               : name.find(".bz2") != std::string::npos ? "j"
                               : name.find(".tar") + 4 == name.size()   ? ""
                                                                        : "z";
            command += m_tar + " -c" + std::string(flag) + "f '" + archive + "' " + files;
        }
        // The packing command must print nothing, errors included.
        EXPECT_EQ("", outputOf(command + " 2>&1"));
        return archive;
    }

    TempDir m_root;
    const std::string m_src = m_root / "src";
    const std::string m_dst = m_root / "dst";
    const std::string m_tree = m_root / "tree";
    // m_tar is declared before m_tools, so it is looked up before Tools puts BusyBox first on
    // PATH. Archives are therefore packed with the tar found before that change, in both runs.
    const std::string m_tar = firstLine(outputOf("command -v tar"));
    Tools m_tools;
    // Its events are matched below with paths relative to m_root, such as /src/a.zip.
    RecordingFileSystem m_fs;
};

INSTANTIATE_TEST_SUITE_P(Tools, ExtractFlow, testing::ValuesIn(kToolSets));

void expectTree(const std::string& folder)
{
    EXPECT_EQ(T_TEXTS({"data", "readme.txt"}), listDir(folder + "/game"));
    EXPECT_EQ("read me", readFile(folder + "/game/readme.txt"));
    EXPECT_EQ(std::string(20000, 'L'), readFile(folder + "/game/data/level1.bin"));
    EXPECT_EQ("x", readFile(folder + "/game/data/deep/x.txt"));
    EXPECT_EQ("top", readFile(folder + "/top.txt"));
}

TEST_P(ExtractFlow, EveryFormatGoesThroughTheTemporaryFolderIntoItsFinalNames)
{
    // The tools of this run are the ones named.
    const bool busybox = std::string(GetParam()) == "BusyBox";
    // Each tool's --help output names BusyBox only when the links made by Tools come first on
    // PATH.
    for (const char* tool : {"unzip", "tar"})
        EXPECT_EQ(busybox,
                  outputOf(std::string(tool) + " --help 2>&1").find("BusyBox") != std::string::npos)
            << tool;
    for (const char* name : {"a.zip", "b.tar", "c.tar.gz", "d.TGZ", "e.tar.bz2", "f.tar.xz"})
    {
        SCOPED_TRACE(name);
        const std::string archive = pack(name);
        // A fresh recorder for each format, so its events belong to this archive alone.
        RecordingFileSystem fs(m_root.path());
        ScriptedUser user;
        Extract_utils::extract(user, archive, m_dst, fs);
        EXPECT_TRUE(user.record().empty());
        EXPECT_EQ(T_TEXTS({"game", "top.txt"}), listDir(m_dst)) << "no temporary folder left";
        expectTree(m_dst);
        // Listed, extracted into the temporary folder, written to the card,
        // placed, and written again.
        const T_TEXTS runs = fs.eventsOf("run");
        // Exactly two commands run: the listing, then the extraction.
        ASSERT_EQ(2u, runs.size());
        EXPECT_EQ(0u, runs[1].find(std::string(name) == "a.zip"
                                       ? "run \\unzip -o -q /src/a.zip -d "
                                       : "run \\tar --no-same-permissions -x"));
        // The extraction writes into a temporary folder inside the destination, recorded as <tmp>.
        EXPECT_NE(std::string::npos, runs[1].find("/dst/<tmp>"));
        const T_TEXTS events = fs.events();
        const T_TEXTS expectedTail = {"sync /dst/<tmp>", "rename /dst/<tmp>/game /dst/game",
                                      "rename /dst/<tmp>/top.txt /dst/top.txt", "rmdir /dst/<tmp>",
                                      "sync /dst"};
        ASSERT_GE(events.size(), expectedTail.size());
        // The last events come in this order: the temporary folder is synced, each top-level entry
        // is renamed into place, the empty folder is removed, and the destination is synced.
        EXPECT_EQ(expectedTail, T_TEXTS(events.end() - expectedTail.size(), events.end()));
        // Destination, sources and tree are all cleared, so pack builds the next format from
        // nothing.
        outputOf("rm -rf '" + m_dst + "'/* '" + m_src + "'/* '" + m_tree + "'");
    }
}

TEST_P(ExtractFlow, ATakenTopLevelNameIsAskedAboutAndYesMergesIntoIt)
{
    const std::string archive = pack("a.zip");
    const struct
    {
        // The answers given, in order, to the questions asked; no answer means the question is
        // cancelled.
        T_TEXTS answers;
        // The destination's old game/mine, and whether the new files came.
        bool merged;
        bool topPlaced;
    } cases[] = {
        {{"Yes"}, true, true},
        {{"No"}, false, true},
        {{"Cancel"}, false, false},
        {{}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answers.empty() ? "cancelled" : c.answers[0]);
        outputOf("rm -rf '" + m_dst + "'/*");
        // The destination already has a "game" folder, holding a file of its own and an old
        // readme.txt.
        makeDir(m_dst + "/game");
        writeFile(m_dst + "/game/mine", "mine");
        writeFile(m_dst + "/game/readme.txt", "old");
        ScriptedUser user(c.answers);
        Extract_utils::extract(user, archive, m_dst, m_fs);
        // Only "game" is taken, so exactly one question is asked, whatever the answer.
        EXPECT_EQ(T_TEXTS({"Question: Overwrite game? [Yes|Yes to all|No|Cancel] -> " +
                           (c.answers.empty() ? std::string("(cancelled)") : c.answers[0])}),
                  user.record());
        // "mine" survives in every case: Yes merges the new files into the folder rather than
        // replacing it.
        EXPECT_EQ("mine", readFile(m_dst + "/game/mine"));
        EXPECT_EQ(c.merged ? "read me" : "old", readFile(m_dst + "/game/readme.txt"));
        EXPECT_EQ(c.merged, exists(m_dst + "/game/data/deep/x.txt"));
        // No skips only "game", so top.txt is still placed; Cancel, and a cancelled question, stop
        // before top.txt.
        EXPECT_EQ(c.topPlaced ? T_TEXTS({"game", "top.txt"}) : T_TEXTS({"game"}), listDir(m_dst));
    }
}

// A box as the scripted user records it.
std::string box(const std::string& title, const T_TEXTS& lines)
{
    // Title "Error:" with lines "A" and "B" gives "Error: A | B".
    std::string text = title;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? " " : " | ") + lines[i];
    return text;
}

TEST_P(ExtractFlow, OnACardWhatItCannotHoldOrWhatDoesNotFitIsRefusedBeforeAnythingIsWritten)
{
    folder(m_tree);
    folder(m_tree + "/saves");
    // "slot:1" has a name the card refuses, and "Slot2" and "slot2" differ only in case: two
    // problem entries.
    writeFile(m_tree + "/saves/slot:1", "s");
    writeFile(m_tree + "/saves/Slot2", "s");
    writeFile(m_tree + "/saves/slot2", "s");
    writeFile(m_tree + "/fine.txt", "f");
    const std::string archive = make("s.tar.gz", "saves fine.txt");
    // fat makes the recording file system behave as the card.
    m_fs.fat = true;
    ScriptedUser user;
    Extract_utils::extract(user, archive, m_dst, m_fs);
    using Check_utils::problemText;
    ASSERT_EQ(1u, user.record().size());
    // The order of a folder's entries in the archive is tar's.
    const std::string& shown = user.record()[0];
    EXPECT_EQ(0u,
              shown.find("Error: Cannot extract s.tar.gz: | 2 entries can't go on the card: | "))
        << shown;
    EXPECT_NE(
        std::string::npos,
        shown.find("saves/slot:1 (" + problemText(Check_utils::T_PROBLEM_NAME_REFUSED) + ")"));
    // Only the case problem's text is looked for, not which of Slot2 and slot2 is named, since
    // that follows tar's order.
    EXPECT_NE(std::string::npos, shown.find(" (" + problemText(Check_utils::T_PROBLEM_CASE) + ")"));
    EXPECT_TRUE(listDir(m_dst).empty());

    // A full card: the entries and their folders, in whole blocks, exceed
    // the free space.
    const std::string fits = pack("fits.zip", "top.txt");
    // fits.zip is packed first and holds only top.txt; pack then rewrites the same tree for
    // big.zip.
    m_fs.fat = false;
    // 1000 free bytes are too few for big.zip's 20011 bytes of files.
    m_fs.freeBytes = 1000;
    ScriptedUser full;
    Extract_utils::extract(full, pack("big.zip"), m_dst, m_fs);
    ASSERT_EQ(1u, full.record().size());
    EXPECT_EQ(0u, full.record()[0].find("Error: Not enough space: | Needed: ")) << full.record()[0];
    // The free space is shown with a thousands separator.
    EXPECT_NE(std::string::npos, full.record()[0].find(" | Free: 1,000"));
    EXPECT_TRUE(listDir(m_dst).empty());
    // No mkdir at all: the space check comes before any folder is made.
    EXPECT_TRUE(m_fs.eventsOf("mkdir").empty()) << "nothing was written";
    m_fs.freeBytes = 1000000;
    // With enough room, the small archive goes through; the same user is reused.
    Extract_utils::extract(full, fits, m_dst, m_fs);
    EXPECT_EQ(T_TEXTS({"top.txt"}), listDir(m_dst));
}

TEST_P(ExtractFlow, ABrokenArchiveShowsTheToolsWordsAndPlacesNothing)
{
    // The second file's data is damaged: the listing reads, the extraction
    // fails after the first file.
    folder(m_tree);
    writeFile(m_tree + "/a.txt", std::string(3000, 'a'));
    writeFile(m_tree + "/b.txt", std::string(3000, 'b'));
    const std::string archive = make("broken.zip", "a.txt b.txt");
    std::string bytes = readFile(archive);
    // The first "b.txt" after offset 40 is the name in b.txt's local entry, which zip writes
    // before the central directory. XOR with 0x55 changes the one byte 40 bytes further on.
    const std::string::size_type b = bytes.find("b.txt", 40) + 40;
    ASSERT_LT(b, bytes.size());
    bytes[b] = static_cast<char>(bytes[b] ^ 0x55);
    writeFile(archive, bytes);
    ScriptedUser user;
    // The tool's stderr is captured, so its message can be compared with the box.
    testing::internal::CaptureStderr();
    Extract_utils::extract(user, archive, m_dst, m_fs);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(1u, user.record().size());
    const std::string& shown = user.record()[0];
    // One archive counts as one item.
    EXPECT_EQ(0u, shown.find("Error: 1 of 1 items failed | ")) << shown;
    // The tool's first own line follows.
    const std::string words = shown.substr(std::string("Error: 1 of 1 items failed | ").size());
    // The box's first line after that prefix must be text the tool itself wrote to stderr.
    EXPECT_NE(std::string::npos, errors.find(words.substr(0, words.find(" | ")))) << errors;
    EXPECT_TRUE(listDir(m_dst).empty()) << "nothing half-extracted is placed";

    // A cut .tar.gz fails already in its listing: the tool's words again.
    const std::string cut = pack("cut.tar.gz");
    const std::string whole = readFile(cut);
    // Only the first half of the compressed file is kept, so even the listing fails.
    writeFile(cut, whole.substr(0, whole.size() / 2));
    ScriptedUser reader;
    testing::internal::CaptureStderr();
    Extract_utils::extract(reader, cut, m_dst, m_fs);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(1u, reader.record().size());
    EXPECT_EQ(0u, reader.record()[0].find("Error: Cannot read cut.tar.gz: | "))
        << reader.record()[0];
    EXPECT_TRUE(listDir(m_dst).empty());
}

TEST_P(ExtractFlow, EntriesThatWouldLandOutsideTheFolderRefuseTheWholeArchive)
{
    folder(m_tree);
    folder(m_tree + "/in");
    writeFile(m_tree + "/evil.txt", "evil");
    writeFile(m_tree + "/in/ok.txt", "ok");
    makeDir(m_tree + "/real");
    writeFile(m_tree + "/real/file", "through");
    const std::string outside = m_root / "outside";
    makeDir(outside);
    // A link inside the tree that points at a folder outside it.
    symlink(outside.c_str(), (m_tree + "/link").c_str());
    const std::string dotdotZip = m_src + "/dotdot.zip";
    const std::string dotdotTar = m_src + "/dotdot.tar";
    const std::string throughTar = m_src + "/through.tar";
    // The zip is made from "in" and names ../evil.txt; tar's -P keeps the leading "../".
    // through.tar holds the link, then real/file appended under the name link/file by --transform,
    // so extracting it would write through the link into outside.
    outputOf("cd '" + m_tree + "/in' && zip -q '" + dotdotZip + "' ok.txt ../evil.txt && " + m_tar +
             " -cPf '" + dotdotTar + "' ok.txt ../evil.txt && cd .. && " + m_tar + " -cf '" +
             throughTar + "' link && " + m_tar + " -rf '" + throughTar +
             "' --transform 's,^real,link,' real/file");
    // BusyBox's unzip and tar drop a leading "../" themselves, in their
    // listings too: the entry stays inside.
    const bool busybox = std::string(GetParam()) == "BusyBox";
    const struct
    {
        std::string archive;
        T_TEXTS box;
    } cases[] = {
        {dotdotZip, busybox ? T_TEXTS()
                            : T_TEXTS{"Cannot extract dotdot.zip:", "../evil.txt",
                                      "It would land outside the folder."}},
        {dotdotTar, busybox ? T_TEXTS()
                            : T_TEXTS{"Cannot extract dotdot.tar:", "../evil.txt",
                                      "It would land outside the folder."}},
        {throughTar,
         {"Cannot extract through.tar:", "link/file", "It would be written through a link."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.archive);
        ScriptedUser user;
        testing::internal::CaptureStderr();
        Extract_utils::extract(user, c.archive, m_dst, m_fs);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.box.empty() ? T_TEXTS() : T_TEXTS({box("Error:", c.box)}), user.record());
        // A refused archive extracts nothing. With BusyBox, the entry stripped of "../" lands
        // beside ok.txt.
        EXPECT_EQ(c.box.empty() ? T_TEXTS({"evil.txt", "ok.txt"}) : T_TEXTS(), listDir(m_dst));
        outputOf("rm -rf '" + m_dst + "'/*");
        EXPECT_FALSE(exists(m_root / "evil.txt"));
        EXPECT_TRUE(listDir(outside).empty());
        // In every case nothing reached the root or the link's target, and the source archives are
        // still there.
        EXPECT_EQ(T_TEXTS({"dotdot.tar", "dotdot.zip", "through.tar"}), listDir(m_src));
    }
}

TEST_P(ExtractFlow, AStopLeavesNothingCutAndNoBox)
{
    const std::string archive = pack("a.tar");
    // A tar that lists as tar does, but extracts only one cut file and then
    // waits to be stopped.
    const std::string lister = std::string(GetParam()) == "BusyBox" ? "busybox tar" : m_tar;
    // Arguments starting with -t go to the real lister. Otherwise the script takes the last
    // argument, via eval on ${$#}, as the extraction folder. There it writes a 4-byte
    // game/readme.txt, then sleeps.
    writeFile(m_tools.bin() + "/tar.slow",
              "#!/bin/sh\ncase \"$1\" in -t*) exec " + lister +
                  " \"$@\";; esac\n"
                  "eval \"dir=\\\"\\${$#}\\\"\"\n"
                  "mkdir \"$dir/game\" && printf half > \"$dir/game/readme.txt\"\n"
                  "exec sleep 600\n");
    chmod((m_tools.bin() + "/tar.slow").c_str(), 0755);
    // The script is written under another name and renamed over bin/tar, which in the BusyBox run
    // replaces the link; that is why the lister names busybox tar itself. bin is first on PATH, so
    // this script runs as tar.
    ASSERT_EQ(0, rename((m_tools.bin() + "/tar.slow").c_str(), (m_tools.bin() + "/tar").c_str()));
    bool stopped = false;
    ScriptedUser user;
    // onStep gets the running operation; the stop comes once the temporary folder holds
    // game/readme.txt.
    user.onStep = [&](COperation& operation) {
        // Stopped once the tool has written into the temporary folder.
        const T_TEXTS names = listDir(m_dst);
        if (!stopped && names.size() == 1 && exists(m_dst + "/" + names[0] + "/game/readme.txt"))
        {
            // The progress total is the sum of the listed file sizes: 20011.
            EXPECT_EQ(20000u + 7 + 1 + 3, operation.getProgress().total);
            operation.stop();
            stopped = true;
        }
    };
    Extract_utils::extract(user, archive, m_dst, m_fs);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(user.record().empty()) << "a stop is no failure";
    EXPECT_TRUE(listDir(m_dst).empty()) << "the temporary folder is gone";

    // Stopped while the archive is listed: nothing more runs.
    ScriptedUser early;
    early.stopChecks = true;
    // The run count is taken before extracting, so any command this extraction ran would raise it.
    const std::size_t nbRuns = m_fs.eventsOf("run").size();
    Extract_utils::extract(early, archive, m_dst, m_fs);
    EXPECT_TRUE(early.record().empty());
    EXPECT_EQ(nbRuns, m_fs.eventsOf("run").size());
    EXPECT_TRUE(listDir(m_dst).empty());
}

TEST_P(ExtractFlow, AMissingToolIsNamed)
{
    const std::string zip = pack("a.zip");
    const std::string tar = pack("a.tar.xz");
    TempDir empty;
    const std::string oldPath = getenv("PATH");
    // PATH holds only an empty folder, so neither unzip nor tar can be found.
    setenv("PATH", empty.path().c_str(), 1);
    ScriptedUser user;
    Extract_utils::extract(user, zip, m_dst, m_fs);
    Extract_utils::extract(user, tar, m_dst, m_fs);
    // PATH is put back at once, before any check.
    setenv("PATH", oldPath.c_str(), 1);
    // One box per archive, each naming the tool its format needs: unzip for the zip, tar for the
    // .tar.xz.
    EXPECT_EQ(T_TEXTS({"Error: Cannot find unzip!", "Error: Cannot find tar!"}), user.record());
    EXPECT_TRUE(listDir(m_dst).empty());
}
} // namespace
