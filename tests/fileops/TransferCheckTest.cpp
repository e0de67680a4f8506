// The checks that copy and move make before any command runs, through the
// operations themselves, on real folders (a small memory file system for a
// full destination).
#include <gtest/gtest.h>

#include <string>
#include <sys/mount.h>
#include <vector>

#include "CResourceManager.h"
#include "Check_utils.h"
#include "ChildProcess.h"
#include "FaultyFolders.h"
#include "File_utils.h"
#include "Operation_utils.h"
#include "ScriptedScreen.h"
#include "TestSupport.h"
#include "TreeListing.h"

using TestSupport::makeDir;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;
using TreeListing::T_LISTING;

namespace
{
// A lone SDLK_LCTRL closes a dialog on its highlighted option, which starts on the first one: "OK"
// in an error box, "Skip them" in a question.
const ScriptedScreen::T_ANSWER kOk = {SDLK_LCTRL};

// Draws the dialog the test expects and compares it pixel for pixel with the picture kept for
// dialog i. Only the expected surface is freed here, because the kept one belongs to the screen.
// Callers assert the dialog count first, so picture i exists.
bool shows(const ScriptedScreen& screen, const std::size_t i, const std::string& title,
           const std::vector<std::string>& labels, const std::vector<std::string>& options)
{
    SDL_Surface* expected = ScriptedScreen::expectedPicture(title, labels, options);
    const bool same = ScriptedScreen::samePixels(expected, screen.getPicture(i));
    SDL_FreeSurface(expected);
    return same;
}

// Each test gets a temporary root holding empty src and dst folders. listing() covers the whole
// root, so expected keys read like "/src/notes.txt".
class TransferCheck : public testing::Test
{
protected:
    // m_src and m_dst are built from m_root. This works only because m_root is declared before
    // them and members are initialised in declaration order.
    TransferCheck() : m_src(m_root / "src"), m_dst(m_root / "dst")
    {
        CResourceManager::instance();
        makeDir(m_src);
        makeDir(m_dst);
    }

    T_LISTING listing() const { return TreeListing::list(m_root.path()); }

    TempDir m_root;
    const std::string m_src;
    const std::string m_dst;
};

TEST_F(TransferCheck, AFolderIntoItselfIsRefusedWithAMessageAndTheRestGoesOn)
{
    makeDir(m_src + "/photos");
    makeDir(m_src + "/photos/2024");
    writeFile(m_src + "/photos/a.jpg", "a");
    writeFile(m_src + "/notes.txt", "n");
    const T_LISTING before = listing();
    // Copy runs first and move second, and both compare against the same before listing, so the
    // end of each pass must put the tree back.
    for (const bool move : {false, true})
    {
        // One answer only: a second dialog would be cancelled and counted, and the count check
        // below would fail.
        ScriptedScreen screen({kOk});
        const std::vector<std::string> sources = {m_src + "/photos", m_src + "/notes.txt"};
        if (move)
            Operation_utils::moveFile(TestSupport::screenUser(), sources, m_src + "/photos/2024");
        else
            Operation_utils::copyFile(TestSupport::screenUser(), sources, m_src + "/photos/2024");
        // An ASSERT, not an EXPECT: shows() reads picture 0, which exists only when a dialog was
        // drawn.
        ASSERT_EQ(1u, screen.getNbDialogs());
        EXPECT_TRUE(
            shows(screen, 0, "Error:",
                  {move ? "Cannot move a folder into itself:" : "Cannot copy a folder into itself:",
                   "photos"},
                  {"OK"}));
        // Only notes.txt went; nothing nested was left behind.
        const T_LISTING expected =
            move ? TreeListing::renamed(before, "/src/notes.txt", "/src/photos/2024/notes.txt")
                 : TreeListing::copied(before, "/src/notes.txt", "/src/photos/2024/notes.txt");
        EXPECT_EQ(expected, listing()) << (move ? "move" : "copy");
        // Back to the start for the move.
        Operation_utils::removeFile(TestSupport::screenUser(), {m_src + "/photos/2024/notes.txt"});
        // removeFile took notes.txt out of photos/2024. After a move the source is gone too, so it
        // is written again (after a copy this rewrites the same content), which leaves the tree
        // equal to before.
        writeFile(m_src + "/notes.txt", "n");
    }
}

TEST_F(TransferCheck, AFolderThatCannotBeReadIsShownBeforeAnythingIsCopied)
{
    makeDir(m_src + "/docs");
    makeDir(m_src + "/docs/private");
    writeFile(m_src + "/docs/private/a", "a");
    writeFile(m_src + "/notes.txt", "n");
    const T_LISTING before = listing();
    FaultyFolders folders;
    folders.refuseOpen(m_src + "/docs/private");
    // Cancel runs first; it must leave the tree untouched, so the skip pass starts from the same
    // state.
    for (const bool skip : {false, true})
    {
        // "Skip them", or "Cancel".
        ScriptedScreen screen({skip ? kOk : ScriptedScreen::T_ANSWER{SDLK_DOWN, SDLK_LCTRL}});
        Operation_utils::copyFile(TestSupport::screenUser(),
                                  {m_src + "/docs", m_src + "/notes.txt"}, m_dst);
        ASSERT_EQ(1u, screen.getNbDialogs());
        EXPECT_TRUE(shows(screen, 0,
                          "Question:", {"1 entry can't be read:", "docs/private (unreadable)"},
                          {"Skip them", "Cancel"}));
        // Skipping leaves out all of docs, not only docs/private: the expected listing gains
        // notes.txt alone.
        const T_LISTING expected =
            skip ? TreeListing::copied(before, "/src/notes.txt", "/dst/notes.txt") : before;
        EXPECT_EQ(expected, listing()) << (skip ? "skip" : "cancel");
    }
}

TEST_F(TransferCheck, WhenTheSelectionDoesNotFitNothingIsWrittenAndAnOverwrittenFileSurvives)
{
    // A 1 MiB memory file system as the destination, in a child's own mount
    // table. It holds big.bin (600 KiB); a new big.bin of 600 KiB would
    // replace it, written beside it until whole: the old file counts as
    // still taken, so the check refuses, and says why.
    const std::string card = m_dst;
    // 150 blocks of 4096 bytes make each content 614,400 bytes (600 KiB). The first byte tells the
    // old content from the new.
    const std::string block(4096, 'x');
    std::string oldContent;
    std::string newContent;
    for (int i = 0; i < 150; ++i)
    {
        oldContent += block;
        newContent += block;
    }
    oldContent[0] = 'o';
    newContent[0] = 'n';
    writeFile(m_src + "/big.bin", newContent);
    writeFile(m_src + "/small.txt", "s");
    const int status = ChildProcess::run(
        [&] {
            // Without a private mount table or the tmpfs mount (for example without the needed
            // privileges), the child reports kUnsupported and the test is skipped, not failed.
            if (!ChildProcess::privateMounts() ||
                mount("card", card.c_str(), "tmpfs", 0, "size=1m") != 0)
                return ChildProcess::kUnsupported;
            writeFile(card + "/big.bin", oldContent);
            // Free space is read after the old big.bin is in place, so the Free line matches what
            // the check sees.
            const Check_utils::T_FS fs = Check_utils::fileSystemOf(card);
            std::string free = std::to_string(fs.freeBytes);
            // formatSize rewrites the string in place with thousands separators, as in "618,496".
            File_utils::formatSize(free);
            ScriptedScreen screen({kOk});
            Operation_utils::copyFile(TestSupport::screenUser(),
                                      {m_src + "/big.bin", m_src + "/small.txt"}, card);
            // Each failure returns its own code, which the message of the EXPECT decodes after the
            // child ends.
            if (screen.getNbDialogs() != 1)
                return 1;
            // 150 blocks of 4 KiB and one for the small file.
            if (!shows(screen, 0, "Error:",
                       {"Not enough space:", "Needed: 618,496", "Free: " + free,
                        "New files go beside the old ones until whole."},
                       {"OK"}))
                return 2;
            // Nothing may be written: the old big.bin keeps its content, and no partial file or
            // small.txt appears beside it.
            if (readFile(card + "/big.bin") != oldContent ||
                TestSupport::listDir(card) != std::vector<std::string>{"big.bin"})
                return 3;
            return 0;
        },
        m_root / "stderr.txt");
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(0, status) << "1: not one box, 2: not the space message, 3: the card changed; "
                         << readFile(m_root / "stderr.txt");
}
} // namespace

namespace
{
// Game.TXT to game.txt differs only in case; the rename goes through the temporary name given as
// the middle argument.
TEST_F(TransferCheck, ARenameThroughATemporaryNameGivesTheOldNameBackWhenItsSecondStepFails)
{
    writeFile(m_src + "/Game.TXT", "save");
    const std::string temporary = m_src + "/.rename-tmp";
    {
        // No answers: success must show no dialog, and an unexpected one would be cancelled and
        // counted.
        ScriptedScreen screen;
        EXPECT_TRUE(Operation_utils::renameThrough(TestSupport::screenUser(), m_src + "/Game.TXT",
                                                   temporary, m_src + "/game.txt"));
        EXPECT_EQ(0u, screen.getNbDialogs());
    }
    EXPECT_EQ((T_LISTING{{"/dst", "dir"}, {"/src", "dir"}, {"/src/game.txt", "file:save"}}),
              listing());

    // The second step cannot reach a missing folder: its failure is shown,
    // and the entry is back under its name.
    ScriptedScreen screen({kOk});
    // The failing step's output on stderr is captured and thrown away.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Operation_utils::renameThrough(TestSupport::screenUser(), m_src + "/game.txt",
                                                temporary, m_src + "/missing/GAME.TXT"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, screen.getNbDialogs());
    // The listing is the same as after the first call: game.txt is back and no .rename-tmp
    // remains.
    EXPECT_EQ((T_LISTING{{"/dst", "dir"}, {"/src", "dir"}, {"/src/game.txt", "file:save"}}),
              listing());
}
} // namespace
