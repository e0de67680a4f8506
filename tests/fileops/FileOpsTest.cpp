/*
 * Exercises copy, move, rename, remove, make-directory and disk-used operations on real trees
 * under a TempDir, answering their dialogs with ScriptedScreen key scripts. Each test takes a
 * TreeListing snapshot before the operation, derives the expected tree from it with TreeListing's
 * copied, renamed or removed, and compares that with a fresh listing. It then checks how many
 * dialogs appeared and what the first one showed. Parameterized suites cover overwrite answers,
 * rename targets and names full of shell-special characters, and the root-directory case runs in a
 * chrooted child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "CResourceManager.h"
#include "ChildProcess.h"
#include "File_utils.h"
#include "Operation_utils.h"
#include "ScriptedScreen.h"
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
typedef ScriptedScreen::T_ANSWER T_ANSWER;

// Answers to the copy and move question: "Yes", "Yes to all", "No", "Cancel".
const T_ANSWER kYes = {SDLK_LCTRL};
// Each SDLK_DOWN moves one option down from the first and SDLK_LCTRL chooses the current one, so
// kYesToAll picks the second of the four options, kNo the third and kCancel the fourth.
const T_ANSWER kYesToAll = {SDLK_DOWN, SDLK_LCTRL};
const T_ANSWER kNo = {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL};
const T_ANSWER kCancel = {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL};
// Button B cancels any dialog.
const T_ANSWER kButtonB = {SDLK_LALT};
// The rename question has "Yes" and "No" only.
const T_ANSWER kRenameNo = {SDLK_DOWN, SDLK_LCTRL};

// Options of the copy and move question, in the order the key scripts count them.
const std::vector<std::string> kTransferOptions = {"Yes", "Yes to all", "No", "Cancel"};

// True when the dialog in the picture is the overwrite question for name.
bool isOverwriteQuestion(SDL_Surface* picture, const std::string& name,
                         const std::vector<std::string>& options)
{
    // The expected surface is built, compared and freed here, so callers pass in only the recorded
    // picture.
    SDL_Surface* expected =
        ScriptedScreen::expectedPicture("Question:", {"Overwrite " + name + "?"}, options);
    const bool same = ScriptedScreen::samePixels(picture, expected);
    SDL_FreeSurface(expected);
    return same;
}

// Everything the shell command wrote to the standard error stream while f ran.
template <typename F> std::string stderrOf(F f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

class FileOps : public testing::Test
{
protected:
    // m_root is declared before m_src and m_dst, so it already exists when their initializers use
    // it; reordering the fields would break this.
    FileOps() : m_src(m_root / "src"), m_dst(m_root / "dst")
    {
        // Dialogs need the font; load it from the working directory now, as
        // the program does at start-up, before any test changes directory.
        CResourceManager::instance();
        makeDir(m_src);
        makeDir(m_dst);
    }

    // Lists the whole TempDir, so a stray file anywhere under it, not only in src or dst, changes
    // the result.
    T_LISTING listing() const { return TreeListing::list(m_root.path()); }

    TempDir m_root;
    const std::string m_src;
    const std::string m_dst;
};

TEST(FileOpsCommands, CommandLinesEscapeEveryPathAsOneWord)
{
    // Each path is backslash-escaped into one word, e.g. the spaces and parentheses of "my file
    // (1).txt"; an empty list leaves the command prefix as it is.
    EXPECT_EQ("\\cp -r /boot/local/a.txt /boot/local/backup",
              File_utils::commandLine("\\cp -r", {"/boot/local/a.txt", "/boot/local/backup"}));
    EXPECT_EQ("\\mv /boot/local/my\\ file\\ \\(1\\).txt /",
              File_utils::commandLine("\\mv", {"/boot/local/my file (1).txt", "/"}));
    EXPECT_EQ("du -csh /boot/local/a /boot/local/b\\ c",
              File_utils::commandLine("du -csh", {"/boot/local/a", "/boot/local/b c"}));
    EXPECT_EQ("\\rm -rf", File_utils::commandLine("\\rm -rf", {}));
}

TEST(FileOpsCommands, TargetPathDoesNotDoubleTheSlashOfTheRoot)
{
    // Joining "/" with a.txt gives /a.txt, and a trailing slash on the folder is dropped the same
    // way.
    EXPECT_EQ("/a.txt", File_utils::targetPath("/", "a.txt"));
    EXPECT_EQ("/boot/local/a.txt", File_utils::targetPath("/boot/local", "a.txt"));
    EXPECT_EQ("/boot/local/a.txt", File_utils::targetPath("/boot/local/", "a.txt"));
}

// One run of copy or move over a list of items, of which some already exist
// in the destination, with the answers given to the questions.
struct OverwriteCase
{
    const char* name;
    int nbItems;
    std::set<int> existing; // 1-based items already in the destination
    std::vector<T_ANSWER> answers;
    std::set<int> handled; // items copied or moved in the end
};

// Trace of NoThenYes: items 1 and 3 exist; item 1 is asked and refused, item 2 has no namesake and
// is handled without a question, item 3 is asked and accepted, giving {2, 3}. With Cancel or
// Button B on item 2, only item 1, handled before it, stays done.
const OverwriteCase kOverwriteCases[] = {
    {"NoThenYes", 3, {1, 3}, {kNo, kYes}, {2, 3}},
    {"YesKeepsAsking", 3, {1, 2, 3}, {kYes, kNo, kYes}, {1, 3}},
    {"YesToAllOnFirst", 3, {1, 2, 3}, {kYesToAll}, {1, 2, 3}},
    {"CancelOnSecondOfFive", 5, {2, 4}, {kCancel}, {1}},
    {"ButtonBOnSecondOfFive", 5, {2, 4}, {kButtonB}, {1}},
};

// Test names and failure messages show the case by its name.
void PrintTo(const OverwriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines copy or move (the bool) with each overwrite case.
class Overwrite : public FileOps,
                  public testing::WithParamInterface<std::tuple<bool, OverwriteCase>>
{
};

TEST_P(Overwrite, AnswersDecideWhichItemsAreHandled)
{
    const bool move = std::get<0>(GetParam());
    const OverwriteCase& c = std::get<1>(GetParam());
    std::vector<std::string> sources;
    for (int i = 1; i <= c.nbItems; ++i)
    {
        const std::string name = "item" + std::to_string(i);
        sources.push_back(m_src + "/" + name);
        // A namesake gets old text in dst and new text in src, so the listing shows which version
        // ended up there.
        if (c.existing.count(i) != 0)
        {
            writeFile(m_dst + "/" + name, "old" + std::to_string(i));
            writeFile(sources.back(), "new" + std::to_string(i));
        }
        else if (i % 2 == 0)
        {
            // Items without a namesake alternate between directories and files.
            makeDir(sources.back());
            writeFile(sources.back() + "/inner", "inner" + std::to_string(i));
        }
        else
        {
            writeFile(sources.back(), "new" + std::to_string(i));
        }
    }
    const T_LISTING before = listing();

    ScriptedScreen screen(c.answers);
    if (move)
        Operation_utils::moveFile(TestSupport::screenUser(), sources, m_dst);
    else
        Operation_utils::copyFile(TestSupport::screenUser(), sources, m_dst);

    // Applying each handled item to the snapshot gives the expected tree; an unhandled item keeps
    // both its source and the old destination content.
    T_LISTING expected = before;
    for (int i : c.handled)
    {
        const std::string name = "item" + std::to_string(i);
        expected = move ? TreeListing::renamed(expected, "/src/" + name, "/dst/" + name)
                        : TreeListing::copied(expected, "/src/" + name, "/dst/" + name);
    }
    EXPECT_EQ(expected, listing());
    // One dialog per scripted answer, so an unused answer or an extra question fails here.
    ASSERT_EQ(c.answers.size(), screen.getNbDialogs());
    // Every case has at least one existing item, and begin() gives the smallest, the first one
    // asked.
    const std::string firstAsked = "item" + std::to_string(*c.existing.begin());
    EXPECT_TRUE(isOverwriteQuestion(screen.getPicture(0), firstAsked, kTransferOptions));
}

// Test names read as Copy or Move followed by the case name, e.g. MoveNoThenYes.
INSTANTIATE_TEST_SUITE_P(FileOps, Overwrite,
                         testing::Combine(testing::Bool(), testing::ValuesIn(kOverwriteCases)),
                         [](const testing::TestParamInfo<Overwrite::ParamType>& info) {
                             return std::string(std::get<0>(info.param) ? "Move" : "Copy") +
                                    std::get<1>(info.param).name;
                         });

TEST_F(FileOps, CopyOrMoveIntoItsOwnDirectoryIsRefusedBeforeAnyQuestion)
{
    writeFile(m_src + "/a.txt", "content");
    const T_LISTING before = listing();
    // Both operations run on the same tree, and the listing must match the snapshot after each
    // one.
    for (const bool move : {false, true})
    {
        // Only the "Error:" box that says why.
        ScriptedScreen screen({T_ANSWER{SDLK_LCTRL}});
        if (move)
            Operation_utils::moveFile(TestSupport::screenUser(), {m_src + "/a.txt"}, m_src);
        else
            Operation_utils::copyFile(TestSupport::screenUser(), {m_src + "/a.txt"}, m_src);
        EXPECT_EQ(before, listing()) << (move ? "move" : "copy");
        ASSERT_EQ(1u, screen.getNbDialogs());
        SDL_Surface* expected = ScriptedScreen::expectedPicture(
            "Error:", {"Source and destination are the same:", "a.txt"}, {"OK"});
        EXPECT_TRUE(ScriptedScreen::samePixels(expected, screen.getPicture(0)));
        SDL_FreeSurface(expected);
    }
}

TEST_F(FileOps, CopyIntoTheRootDirectoryAsksAboutTheEntryThere)
{
    // "/" is the destination in a root of the test's own, made with chroot
    // in a child process.
    writeFile(m_src + "/a.txt", "new a");
    writeFile(m_src + "/b.txt", "new b");
    writeFile(m_root / "a.txt", "old a");
    // Inside the child, chroot makes m_root the root, so "/" there is m_root here and /src/a.txt
    // is m_src's file.
    const int status = ChildProcess::run(
        [&] {
            if (!ChildProcess::enterRoot(m_root.path()))
                return ChildProcess::kUnsupported;
            // kNo refuses the single overwrite of a.txt; b.txt has no namesake at the root and is
            // copied without a question.
            ScriptedScreen screen({kNo});
            Operation_utils::copyFile(TestSupport::screenUser(), {"/src/a.txt", "/src/b.txt"}, "/");
            if (screen.getNbDialogs() != 1)
                return 1;
            return isOverwriteQuestion(screen.getPicture(0), "a.txt", kTransferOptions) ? 0 : 2;
        },
        m_root / "stderr.txt");
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no root of the test's own can be made here (mount namespace and chroot; "
                        "not under qemu-user)";
    EXPECT_EQ(0, status) << "1: not exactly one question, 2: wrong question; stderr: "
                         << readFile(m_root / "stderr.txt");
    // The parent sees the child's work in m_root: a.txt kept its old text and b.txt holds the new
    // one.
    EXPECT_EQ("old a", readFile(m_root / "a.txt"));
    EXPECT_EQ("new b", readFile(m_root / "b.txt"));
}

struct RenameCase
{
    const char* name;
    // Each target decides what stands at src/b.txt before a.txt is renamed onto it.
    enum T_TARGET
    {
        T_TARGET_NONE,
        T_TARGET_FILE,
        T_TARGET_DIR,
        // A folder that already holds an entry named like the renamed one,
        // or one named so but for case (another name here).
        T_TARGET_DIR_WITH_NAMESAKE,
        T_TARGET_DIR_WITH_CASE_VARIANT
    } target;
    std::vector<T_ANSWER> answers;
    enum T_RESULT
    {
        T_RESULT_UNCHANGED,
        T_RESULT_RENAMED,
        // Refused with a box ("OK" is the answer).
        T_RESULT_REFUSED
    } result;
};

// Answers are the keys pressed: kRenameNo picks the second of the two options and kYes the first,
// and for a refusal kYes is the key that closes the OK box.
const RenameCase kRenameCases[] = {
    {"FreeName", RenameCase::T_TARGET_NONE, {}, RenameCase::T_RESULT_RENAMED},
    {"ExistingAnsweredNo", RenameCase::T_TARGET_FILE, {kRenameNo}, RenameCase::T_RESULT_UNCHANGED},
    {"ExistingCancelled", RenameCase::T_TARGET_FILE, {kButtonB}, RenameCase::T_RESULT_UNCHANGED},
    {"ExistingAnsweredYes", RenameCase::T_TARGET_FILE, {kYes}, RenameCase::T_RESULT_RENAMED},
    // A folder of that name, whatever it holds, is no name to rename to:
    // the box says why, nothing is asked.
    {"ExistingDirectory", RenameCase::T_TARGET_DIR, {kYes}, RenameCase::T_RESULT_REFUSED},
    {"NamesakeInDirectory",
     RenameCase::T_TARGET_DIR_WITH_NAMESAKE,
     {kYes},
     RenameCase::T_RESULT_REFUSED},
    {"CaseVariantInDirectory",
     RenameCase::T_TARGET_DIR_WITH_CASE_VARIANT,
     {kYes},
     RenameCase::T_RESULT_REFUSED},
};

void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.name;
}

class Rename : public FileOps, public testing::WithParamInterface<RenameCase>
{
};

TEST_P(Rename, OverwritesOnlyAfterYes)
{
    const RenameCase& c = GetParam();
    writeFile(m_src + "/a.txt", "renamed content");
    if (c.target == RenameCase::T_TARGET_FILE)
        writeFile(m_src + "/b.txt", "old content");
    // Every folder target makes b.txt a folder that holds "inside"; the namesake or case-variant
    // entry is then added in it.
    if (c.target != RenameCase::T_TARGET_NONE && c.target != RenameCase::T_TARGET_FILE)
    {
        makeDir(m_src + "/b.txt");
        writeFile(m_src + "/b.txt/inside", "kept");
    }
    if (c.target == RenameCase::T_TARGET_DIR_WITH_NAMESAKE)
        writeFile(m_src + "/b.txt/a.txt", "older content");
    if (c.target == RenameCase::T_TARGET_DIR_WITH_CASE_VARIANT)
        writeFile(m_src + "/b.txt/A.TXT", "other content");
    const T_LISTING before = listing();

    ScriptedScreen screen(c.answers);
    Operation_utils::renameFile(TestSupport::screenUser(), m_src + "/a.txt", m_src + "/b.txt");

    T_LISTING expected = before;
    // Only a rename changes the tree; No, a cancel or a refusal must leave the snapshot as it was.
    if (c.result == RenameCase::T_RESULT_RENAMED)
        expected = TreeListing::renamed(before, "/src/a.txt", "/src/b.txt");
    EXPECT_EQ(expected, listing());
    // FreeName has no answers, so no dialog may appear at all.
    ASSERT_EQ(c.answers.size(), screen.getNbDialogs());
    if (c.result == RenameCase::T_RESULT_REFUSED)
    {
        SDL_Surface* box = ScriptedScreen::expectedPicture(
            "Error:", {"Cannot rename to \"b.txt\":", "a folder of that name is there"}, {"OK"});
        EXPECT_TRUE(ScriptedScreen::samePixels(box, screen.getPicture(0)));
        SDL_FreeSurface(box);
    }
    else if (!c.answers.empty())
    {
        EXPECT_TRUE(isOverwriteQuestion(screen.getPicture(0), "b.txt", {"Yes", "No"}));
    }
}

INSTANTIATE_TEST_SUITE_P(FileOps, Rename, testing::ValuesIn(kRenameCases),
                         [](const testing::TestParamInfo<RenameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FileOps, RemoveDeletesEachPathWithEverythingBelowIt)
{
    makeDir(m_src + "/dir");
    makeDir(m_src + "/dir/sub");
    writeFile(m_src + "/dir/sub/deep", "x");
    writeFile(m_src + "/dir/top", "y");
    writeFile(m_src + "/file", "z");
    writeFile(m_src + "/other", "stays");
    // A link to a directory goes, the directory it points to stays.
    makeDir(m_root / "kept");
    writeFile(m_root / "kept/data", "stays");
    // The link is relative (../kept from src) and points at a folder outside src that must survive
    // the link's removal.
    ASSERT_EQ(0, symlink("../kept", (m_src + "/link").c_str()));
    const T_LISTING before = listing();

    // No answers: removing asks nothing, which the dialog count below checks.
    ScriptedScreen screen;
    Operation_utils::removeFile(TestSupport::screenUser(),
                                {m_src + "/dir", m_src + "/file", m_src + "/link"});

    // removed drops each path, with everything below it, from the snapshot.
    T_LISTING expected = TreeListing::removed(before, "/src/dir");
    expected = TreeListing::removed(expected, "/src/file");
    expected = TreeListing::removed(expected, "/src/link");
    EXPECT_EQ(expected, listing());
    EXPECT_EQ(0u, screen.getNbDialogs());
}

TEST_F(FileOps, RemoveOfAnEmptyListDoesNothing)
{
    writeFile(m_src + "/file", "z");
    const T_LISTING before = listing();
    const std::string errors =
        stderrOf([] { Operation_utils::removeFile(TestSupport::screenUser(), {}); });
    EXPECT_EQ(before, listing());
    EXPECT_EQ("", errors);
}

TEST_F(FileOps, MakeDirectoryCreatesMissingParentsAndAcceptsAnExistingOne)
{
    Operation_utils::makeDirectory(TestSupport::screenUser(), m_src + "/x/y");
    EXPECT_EQ("dir", listing()["/src/x"]);
    EXPECT_EQ("dir", listing()["/src/x/y"]);

    writeFile(m_src + "/x/y/file", "kept");
    const T_LISTING before = listing();
    // Calling again on the existing folder, which now holds a file, leaves it untouched and prints
    // nothing.
    const std::string errors = stderrOf(
        [&] { Operation_utils::makeDirectory(TestSupport::screenUser(), m_src + "/x/y"); });
    EXPECT_EQ(before, listing());
    EXPECT_EQ("", errors);
}

// Names that the shell would split, expand, glob, redirect or run if they
// reached it unescaped. Embedded commands create the canary file named by
// the environment variable COMMANDER_CANARY (a name cannot hold a "/").
const std::vector<std::string> kHostileNames = {
    "with space",
    " leading and trailing ",
    "tab\there",
    "line\nfeed",
    "line\ntouch $COMMANDER_CANARY",
    "cr\rreturn",
    "it's",
    "say \"hi\"",
    "back\\slash",
    "\\",
    "$(touch $COMMANDER_CANARY)",
    "`touch $COMMANDER_CANARY`",
    "semi;touch $COMMANDER_CANARY",
    "amp&touch $COMMANDER_CANARY",
    "pipe|touch $COMMANDER_CANARY",
    "gt>$COMMANDER_CANARY",
    "lt<$COMMANDER_CANARY",
    "$COMMANDER_CANARY",
    "star*",
    "*",
    "what?",
    "[ab]",
    "{a,b}",
    "(paren)",
    "-rf",
    "--help",
    "-",
    "~",
    "~root",
    "#hash",
    "!bang",
    "a=b",
    "100%",
    "\xff\xfe",
    "na\xc3\xafve",
    "long-" + std::string(250, 'x'),
};

// Entries beside the hostile one that a wrongly split or globbed name would
// hit: its alphanumeric pieces, and the name with every other character
// replaced by 'X'.
std::set<std::string> decoysFor(const std::string& name)
{
    std::set<std::string> decoys;
    std::string piece;
    std::string masked;
    // One space is appended so that a trailing alphanumeric piece is flushed at the end, and the
    // extra X it adds to masked is cut off below. E.g. "semi;touch $COMMANDER_CANARY" gives semi,
    // touch, COMMANDER and CANARY, plus semiXtouchXXCOMMANDERXCANARY.
    for (const char c : name + " ")
    {
        // Any byte that is not an ASCII letter or digit, including the bytes of UTF-8 names,
        // counts as a separator.
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        masked += alnum ? c : 'X';
        if (alnum)
        {
            piece += c;
        }
        else if (!piece.empty())
        {
            decoys.insert(piece);
            piece.clear();
        }
    }
    masked.erase(masked.size() - 1);
    decoys.insert(masked);
    // A name made only of letters and digits would equal its own piece and mask, so it is removed
    // and a decoy never takes the place of the entry under test.
    decoys.erase(name);
    return decoys;
}

// Name readable in a failure message.
std::string printable(const std::string& name)
{
    std::string result;
    // Reading bytes as unsigned char makes each non-printable byte print as two hex digits, e.g.
    // 0xFF as \xff.
    for (const unsigned char c : name)
    {
        if (c >= 0x20 && c < 0x7F)
        {
            result += static_cast<char>(c);
        }
        else
        {
            char code[8];
            snprintf(code, sizeof(code), "\\x%02x", c);
            result += code;
        }
    }
    // Long names, such as the 255-byte one, are cut to 40 characters followed by "...".
    return result.size() > 40 ? result.substr(0, 40) + "..." : result;
}

// The parameter is an index into kHostileNames; an even index makes the entry a folder holding one
// file, an odd one a plain file.
class HostileName : public FileOps, public testing::WithParamInterface<std::size_t>
{
protected:
    void SetUp() override
    {
        // Anything a command wrongly writes relative to its working directory
        // lands in the tree and shows in its listing.
        char* cwd = getcwd(NULL, 0);
        ASSERT_NE(nullptr, cwd);
        m_oldCwd = cwd;
        free(cwd);
        makeDir(m_root / "work");
        ASSERT_EQ(0, chdir((m_root / "work").c_str()));
        // An absolute path under m_root, so a canary written from any directory still lands where
        // the test looks for it.
        ASSERT_EQ(0, setenv("COMMANDER_CANARY", (m_root / "canary").c_str(), 1));
    }

    void TearDown() override
    {
        unsetenv("COMMANDER_CANARY");
        // An empty m_oldCwd means SetUp stopped before changing directory, so there is nowhere to
        // return to.
        if (!m_oldCwd.empty() && chdir(m_oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << m_oldCwd;
    }

    std::string m_oldCwd;
};

TEST_P(HostileName, EveryOperationAffectsExactlyTheNamedEntry)
{
    const std::string name = kHostileNames[GetParam()];
    SCOPED_TRACE("name: " + printable(name));
    // Decoys go into both src and dst, where a wrongly split copy, move or rename would touch
    // them.
    for (const std::string& decoy : decoysFor(name))
    {
        writeFile(m_src + "/" + decoy, "decoy");
        writeFile(m_dst + "/" + decoy, "decoy");
    }
    const std::string source = m_src + "/" + name;
    const std::string copy = m_dst + "/" + name;
    if (GetParam() % 2 == 0)
    {
        makeDir(source);
        writeFile(source + "/inner", "inside");
    }
    else
    {
        writeFile(source, "payload");
    }
    const T_LISTING before = listing();
    // The expected trees are derived once from the snapshot and reused by the later steps.
    const T_LISTING copied = TreeListing::copied(before, "/src/" + name, "/dst/" + name);
    // The single OK answers the disk-used box; no other operation may ask anything.
    ScriptedScreen screen({kYes});

    Operation_utils::copyFile(TestSupport::screenUser(), {source}, m_dst);
    EXPECT_EQ(copied, listing()) << "copy";

    // du names each path on a line of its own, then the total.
    FILE* pipe = popen(File_utils::commandLine("du -csh", {copy}).c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != NULL)
        output += buffer;
    pclose(pipe);
    // With the copy escaped as one word, du prints exactly two lines, the path and the total, both
    // with the same size; a split name would add lines or errors.
    const std::string size = output.substr(0, output.find('\t'));
    EXPECT_EQ(size + "\t" + copy + "\n" + size + "\ttotal\n", output);
    // The dialog must show the same size, and du must leave the tree unchanged.
    Operation_utils::diskUsed(TestSupport::screenUser(), {copy});
    ASSERT_EQ(1u, screen.getNbDialogs());
    SDL_Surface* expected = ScriptedScreen::expectedPicture(
        "Disk used:", {"1 items selected", "Disk used: " + size}, {"OK"});
    EXPECT_TRUE(ScriptedScreen::samePixels(expected, screen.getPicture(0))) << "du dialog";
    SDL_FreeSurface(expected);
    EXPECT_EQ(copied, listing()) << "disk used";

    // Removing the copy brings back the snapshot, ready for a move of the source itself.
    Operation_utils::removeFile(TestSupport::screenUser(), {copy});
    EXPECT_EQ(before, listing()) << "remove";

    Operation_utils::moveFile(TestSupport::screenUser(), {source}, m_dst);
    const T_LISTING moved = TreeListing::renamed(before, "/src/" + name, "/dst/" + name);
    EXPECT_EQ(moved, listing()) << "move";

    // Renaming away from the name and back tests it both as a source and as a target; the final
    // tree equals the moved one.
    Operation_utils::renameFile(TestSupport::screenUser(), copy, m_dst + "/plain-name");
    EXPECT_EQ(TreeListing::renamed(moved, "/dst/" + name, "/dst/plain-name"), listing())
        << "rename from the name";
    Operation_utils::renameFile(TestSupport::screenUser(), m_dst + "/plain-name", copy);
    EXPECT_EQ(moved, listing()) << "rename to the name";

    // Still only the one disk-used dialog: none of the later operations may raise a question or an
    // error box.
    EXPECT_EQ(1u, screen.getNbDialogs()) << "no question expected";
    // No canary file means no embedded command ran in any step.
    EXPECT_FALSE(exists(m_root / "canary"));
}

// Tests are named by index, Name0 to Name35, because the hostile names themselves are not valid
// test names.
INSTANTIATE_TEST_SUITE_P(FileOps, HostileName, testing::Range<std::size_t>(0, kHostileNames.size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "Name" + std::to_string(info.param);
                         });
} // namespace
