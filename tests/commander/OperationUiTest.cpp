// What the user sees of a long operation, frame by frame: the progress
// window over the main screen, stopping it with B and "Yes", and the
// "Please wait..." notice of "Disk used" drawn before du runs. The slow
// commands are stand-ins on PATH that wait for the test at fixed points.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string>
#include <vector>

#include "CCommander.h"
#include "CDialog.h"
#include "CKeyboard.h"
#include "CProgressWindow.h"
#include "CResourceManager.h"
#include "FrameHook.h"
#include "Globals.h"
#include "Operation_utils.h"
#include "ProgressBox_utils.h"
#include "RecordingFileSystem.h"
#include "SDL_utils.h"
#include "SlowCommand.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// The progress box: five 15-pixel rows, 280 pixels wide, centred; the bar
// in the fourth row.
const int kBoxX = 20;
const int kBoxY = 80;
const int kBarX = kBoxX + 10;
const int kBarY = kBoxY + 2 + 45 + 3;
const int kBarWidth = 260;

const CWindow* top()
{
    return Globals::g_windows.back();
}

// Pixels of the bar that are filled in.
int barFill()
{
    return countColor(Globals::g_screen, kBarX + 1, kBarY + 4, kBarWidth - 2, 1, barFocused());
}

// A redraw flips twice; keys queued at the first flip are not read yet at
// the second.
bool keysPending()
{
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

bool progressShown()
{
    const CProgressWindow* window = dynamic_cast<const CProgressWindow*>(top());
    return window != NULL && window->isShown();
}

// True when the screen around the rectangle is what the main screen alone
// draws: nothing of a window drawn before is left there. The screen is put
// back as it was.
bool onlyMainScreenAround(const CCommander& commander, const SDL_Rect& box)
{
    SDL_Surface* screen = Globals::g_screen;
    SDL_Surface* shot = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
    commander.render(false);
    bool same = true;
    for (int y = 0; y < 240 && same; ++y)
        for (int x = 0; x < 320 && same; ++x)
        {
            const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
            same = inside || pixelAt(shot, x, y) == pixelAt(screen, x, y);
        }
    SDL_BlitSurface(shot, NULL, screen, NULL);
    SDL_FreeSurface(shot);
    return same;
}

class OperationUi : public testing::Test
{
protected:
    void SetUp() override
    {
        m_font = CResourceManager::instance()->getFont();
        ASSERT_NE(nullptr, m_font);
        resetKeys();
    }
    void TearDown() override
    {
        FrameHook::remove();
        resetKeys();
    }

    TTF_Font* m_font = nullptr;
    TempDir m_left;
    TempDir m_right;
    TempDir m_tools;
};

TEST_F(OperationUi, ALongCopyShowsItsProgressAndStopsOnBAndYes)
{
    writeFile(m_left / "film", std::string(4 * 16384, 'f'));
    writeFile(m_right / "other", "kept");
    SlowCommand slow(m_tools.path(), "cp", SlowCommand::T_MODE_CHUNKS, 4);
    CCommander commander(m_left.path(), m_right.path());

    // Phases: 0 wait for the box with the first piece; 1 wait for a longer
    // bar after the second piece; 2 answer "Stop?"; 3 nothing more expected.
    int phase = 0;
    int pieces = 0;
    std::vector<int> fills;
    bool titleShown = false;
    bool stopAsked = false;
    int unexpected = 0;
    FrameHook::install([&] {
        if (slow.waitReady(0))
            ++pieces;
        if (keysPending())
            return;
        if (phase <= 1 && progressShown())
        {
            const int fill = barFill();
            if (phase == 0 && pieces == 1 && fill > 0)
            {
                titleShown =
                    textDrawnAt(kBoxX + 10, kBoxY + 3, m_font, "Copying",
                                Globals::g_colorTextTitle) &&
                    textDrawnAt(kBoxX + 10, kBoxY + 19, m_font, "Item 1 of 1",
                                Globals::g_colorTextNormal) &&
                    textDrawnAt(kBoxX + 10, kBoxY + 34, m_font, "film", Globals::g_colorTextNormal);
                fills.push_back(fill);
                phase = 1;
                slow.go();
            }
            else if (phase == 1 && pieces == 2 && fill > fills[0])
            {
                fills.push_back(fill);
                phase = 2;
                pushKeyDown(SDLK_LALT);
            }
        }
        else if (dynamic_cast<const CDialog*>(top()) != NULL)
        {
            if (phase == 2)
            {
                // "Stop?" below the title, "Yes" first and highlighted.
                const CDialog* dialog = static_cast<const CDialog*>(top());
                stopAsked = textDrawnAt(dialog->getX() + 10, dialog->getY() + 19, m_font, "Stop?",
                                        Globals::g_colorTextNormal) &&
                            textDrawnAt(dialog->getX() + 10, dialog->getY() + 34, m_font, "Yes",
                                        Globals::g_colorTextNormal) &&
                            dialog->getHighlightedIndex() == 0;
                phase = 3;
                pushKeyDown(SDLK_LCTRL);
            }
            else
            {
                ++unexpected;
                pushKeyDown(SDLK_LALT);
            }
        }
    });
    Operation_utils::copyFile(TestSupport::screenUser(), {m_left / "film"}, m_right.path());
    FrameHook::remove();

    ASSERT_EQ(2u, fills.size()) << "two pictures of the bar";
    EXPECT_LT(fills[0], fills[1]);
    EXPECT_TRUE(titleShown);
    EXPECT_EQ(3, phase);
    EXPECT_TRUE(stopAsked);
    EXPECT_EQ(0, unexpected) << "a stop is no failure: no other box";
    EXPECT_EQ(std::vector<std::string>({"other"}), listDir(m_right.path()));
    EXPECT_EQ(std::string(4 * 16384, 'f'), readFile(m_left / "film"));
}

TEST_F(OperationUi, WhileWritingToTheCardTheBarIsFullAndBAsksNothing)
{
    writeFile(m_left / "save.dat", std::string(5000, 's'));
    RecordingFileSystem fs(m_left.path());
    fs.holdSyncs();
    CCommander commander(m_left.path(), m_right.path());

    // Phases: 0 wait for the box while the card is written; 1 B was
    // pressed; 2 a frame went by after it, the syncs are let go.
    int phase = 0;
    bool full = false;
    int unexpected = 0;
    FrameHook::install([&] {
        if (keysPending())
            return;
        if (dynamic_cast<const CDialog*>(top()) != NULL)
        {
            ++unexpected;
            pushKeyDown(SDLK_LALT);
            return;
        }
        if (phase == 0 && progressShown() &&
            textDrawnAt(kBoxX + 10, kBoxY + 3, m_font, "Writing to the card...",
                        Globals::g_colorTextTitle))
        {
            full = barFill() == kBarWidth - 2 &&
                   textDrawnAt(kBoxX + 10, kBoxY + 34, m_font, "Cannot be stopped",
                               Globals::g_colorTextNormal) &&
                   textDrawnAt(kBoxX + 10, kBoxY + 64, m_font, "5,000 of 5,000",
                               Globals::g_colorTextNormal);
            phase = 1;
            pushKeyDown(SDLK_LALT);
        }
        else if (phase == 1)
            phase = 2;
        else if (phase == 2)
        {
            phase = 3;
            fs.releaseSyncs();
        }
    });
    Operation_utils::copyFile(TestSupport::screenUser(), {m_left / "save.dat"}, m_right.path(), fs);
    FrameHook::remove();

    EXPECT_EQ(3, phase);
    EXPECT_TRUE(full) << "the bar full and the amount the total";
    EXPECT_EQ(0, unexpected) << "B asks nothing while the card is written";
    EXPECT_EQ(std::string(5000, 's'), readFile(m_right / "save.dat"));
}

TEST_F(OperationUi, DiskUsedDrawsPleaseWaitBeforeDuRunsAndKeepsItWhileItRuns)
{
    writeFile(m_left / "a", "bytes");
    SlowCommand slow(m_tools.path(), "du", SlowCommand::T_MODE_WAIT);
    CCommander commander(m_left.path(), m_right.path());
    SDL_Surface* notice =
        SDL_utils::renderText(m_font, "Please wait...", Globals::g_colorTextNormal);
    ASSERT_NE(nullptr, notice);
    const int x = (320 - notice->w) / 2;
    const int y = (240 - notice->h) / 2;
    SDL_FreeSurface(notice);

    bool duStarted = false;
    bool shownBeforeDu = false;
    bool shownWhenDuRan = false;
    int dialogs = 0;
    FrameHook::install([&] {
        const bool shows = textDrawnAt(x, y, m_font, "Please wait...", Globals::g_colorTextNormal);
        if (!duStarted)
        {
            if (!slow.waitReady(0))
            {
                shownBeforeDu = shownBeforeDu || shows;
                return;
            }
            // du runs and waits: the screen shows the notice, or the
            // progress box once the measuring has lasted that long.
            duStarted = true;
            shownWhenDuRan = shows || progressShown();
            slow.go();
        }
        if (dynamic_cast<const CDialog*>(top()) != NULL && !keysPending())
        {
            ++dialogs;
            pushKeyDown(SDLK_LCTRL);
        }
    });
    Operation_utils::diskUsed(TestSupport::screenUser(), {m_left / "a"});
    FrameHook::remove();

    EXPECT_TRUE(duStarted);
    EXPECT_TRUE(shownBeforeDu) << "the notice was on the screen before du started";
    EXPECT_TRUE(shownWhenDuRan) << "redrawn frames keep the notice";
    EXPECT_EQ(1, dialogs) << "the \"Disk used:\" box";
}

TEST_F(OperationUi, TheRenamingBoxIsDrawnOverTheMainScreenNotOverTheKeyboard)
{
    writeFile(m_left / "note", "n");
    SlowCommand slow(m_tools.path(), "mv", SlowCommand::T_MODE_WAIT);
    CCommander commander(m_left.path(), m_right.path());
    // The keyboard stays on the stack while the rename runs, its text
    // accepted, as the main screen keeps it.
    CKeyboard keyboard("note");
    pushKeyDown(SDLK_RETURN);
    ASSERT_EQ(1, keyboard.execute());

    bool boxSeen = false;
    bool clean = false;
    FrameHook::install([&] {
        if (boxSeen || !progressShown() || !slow.waitReady(0))
            return;
        boxSeen = true;
        clean =
            onlyMainScreenAround(
                commander,
                ProgressBox_utils::rect(ProgressBox_utils::kX, ProgressBox_utils::top(5),
                                        ProgressBox_utils::kWidth, ProgressBox_utils::height(5))) &&
            textDrawnAt(kBoxX + 10, kBoxY + 3, m_font, "Renaming", Globals::g_colorTextTitle);
        slow.go();
    });
    Operation_utils::renameFile(TestSupport::screenUser(), m_left / "note", m_left / "nota");
    FrameHook::remove();

    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(clean) << "the box lies over the main screen alone";
    EXPECT_EQ(std::vector<std::string>({"nota"}), listDir(m_left.path()));
}

TEST_F(OperationUi, AnOverwriteQuestionIsDrawnOverTheMainScreenNotOverAStaleProgressBox)
{
    for (const char* name : {"a", "b", "c"})
    {
        writeFile(m_left / name, "new");
        writeFile(m_right / name, "old");
    }
    SlowCommand slow(m_tools.path(), "cp", SlowCommand::T_MODE_WAIT);
    CCommander commander(m_left.path(), m_right.path());

    // Questions answered: "Yes" for a, then "Cancel" for b once the box of
    // a's copy has been seen.
    int questions = 0;
    bool boxSeen = false;
    bool secondClean = false;
    FrameHook::install([&] {
        if (keysPending())
            return;
        if (!boxSeen && progressShown() && slow.waitReady(0))
        {
            boxSeen = textDrawnAt(kBoxX + 10, kBoxY + 19, m_font, "Item 1 of 3",
                                  Globals::g_colorTextNormal);
            slow.go();
            return;
        }
        const CDialog* dialog = dynamic_cast<const CDialog*>(top());
        if (dialog == NULL)
            return;
        ++questions;
        if (questions == 1)
        {
            pushKeyDown(SDLK_LCTRL);
            return;
        }
        const SDL_Rect box = {dialog->getX(), dialog->getY(),
                              static_cast<Uint16>(dialog->getImage()->w),
                              static_cast<Uint16>(dialog->getImage()->h)};
        if (questions == 2)
            secondClean = onlyMainScreenAround(commander, box);
        // "Cancel" is the last option.
        if (questions == 2)
            pushKeyDown(SDLK_BACKSPACE);
        pushKeyDown(SDLK_LCTRL);
    });
    Operation_utils::copyFile(TestSupport::screenUser(), {m_left / "a", m_left / "b", m_left / "c"},
                              m_right.path());
    FrameHook::remove();

    EXPECT_TRUE(boxSeen) << "the box of the first copy was on the screen";
    EXPECT_GE(questions, 2);
    EXPECT_TRUE(secondClean) << "the second question lies over the main screen alone";
    EXPECT_EQ("new", readFile(m_right / "a"));
    EXPECT_EQ("old", readFile(m_right / "b"));
    EXPECT_EQ("old", readFile(m_right / "c"));
}
} // namespace
