// The program's end on SIGTERM, SIGHUP and SIGINT: at rest the main screen
// ends at once as "Quit" does; during a copy the copy is stopped as "Stop?"
// "Yes" stops it, then the main screen ends. The signals are raised in this
// process, with the program's own handlers installed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "CCommander.h"
#include "CDialog.h"
#include "CProgressWindow.h"
#include "FrameHook.h"
#include "Globals.h"
#include "Shutdown_utils.h"
#include "SlowCommand.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The program's handlers for the life of the object; the test program's own
// come back afterwards, and the request is taken back.
class Handlers
{
public:
    Handlers()
    {
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], NULL, &m_old[i]);
        Shutdown_utils::clear();
        Shutdown_utils::install();
    }
    ~Handlers()
    {
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &m_old[i], NULL);
        Shutdown_utils::clear();
    }

private:
    struct sigaction m_old[3];
};

class Shutdown : public testing::Test
{
protected:
    void SetUp() override { resetKeys(); }
    void TearDown() override
    {
        FrameHook::remove();
        resetKeys();
    }
    TempDir m_left;
    TempDir m_right;
    TempDir m_tools;
};

TEST_F(Shutdown, AtRestEachSignalEndsTheMainScreenAsQuitDoes)
{
    writeFile(m_left / "a");
    for (const int signal : kSignals)
    {
        SCOPED_TRACE(strsignal(signal));
        Handlers handlers;
        CCommander commander(m_left.path(), m_right.path());
        // A key queued before the signal is not acted on: no menu opens, and
        // nothing is drawn any more (a drawing fails the test at once).
        pushKeyDown(SDLK_SPACE);
        FrameHook::install([] { throw std::runtime_error("a frame was drawn after the signal"); });
        ASSERT_EQ(0, raise(signal)) << "the process lives on";
        EXPECT_EQ(-1, commander.execute());
        FrameHook::remove();
        EXPECT_EQ(1u, Globals::g_windows.size());
    }
}

TEST_F(Shutdown, AnOpenMenuAndItsQuestionCloseAsCancelledAndNothingIsDone)
{
    writeFile(m_left / "a", "kept");
    Handlers handlers;
    CCommander commander(m_left.path(), m_right.path());
    ASSERT_TRUE(commander.keyPress(keyDownEvent(SDLK_DOWN)));
    // X opens the menu; "Delete" (fourth) asks "Yes" or "No" beside it, with
    // "Yes" highlighted; the signal comes while that question is open.
    pushKeyDown(SDLK_SPACE);
    // Dialogs drawn, each counted once (a redraw flips twice).
    int dialogs = 0;
    const CWindow* last = NULL;
    FrameHook::install([&] {
        const CWindow* top = Globals::g_windows.back();
        if (top == last || dynamic_cast<const CDialog*>(top) == NULL)
            return;
        last = top;
        if (++dialogs == 1)
        {
            for (const SDLKey key : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL})
                pushKeyDown(key);
        }
        else if (dialogs == 2)
        {
            ASSERT_EQ(0, raise(SIGTERM));
        }
    });
    EXPECT_EQ(-1, commander.execute());
    FrameHook::remove();
    EXPECT_EQ(2, dialogs) << "the menu is not drawn again";
    EXPECT_EQ("kept", readFile(m_left / "a"));
    EXPECT_EQ(1u, Globals::g_windows.size());
}

TEST_F(Shutdown, DuringACopyEachSignalStopsItLeavesNoCutCopyThenEnds)
{
    const std::string film(4 * 16384, 'f');
    writeFile(m_left / "film", film);
    writeFile(m_right / "other", "kept");
    for (const int signal : kSignals)
    {
        SCOPED_TRACE(strsignal(signal));
        Handlers handlers;
        SlowCommand slow(m_tools.path(), "cp", SlowCommand::T_MODE_CHUNKS, 4);
        CCommander commander(m_left.path(), m_right.path());
        // X on film opens the menu; A chooses "Copy >". Once the copy has
        // written a quarter and waits, the signal comes.
        ASSERT_TRUE(commander.keyPress(keyDownEvent(SDLK_DOWN)));
        pushKeyDown(SDLK_SPACE);
        bool chosen = false;
        bool raised = false;
        int dialogsAfter = 0;
        FrameHook::install([&] {
            SDL_Event event;
            if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
                return;
            if (!chosen && dynamic_cast<const CDialog*>(Globals::g_windows.back()) != NULL)
            {
                chosen = true;
                pushKeyDown(SDLK_LCTRL);
            }
            else if (raised && dynamic_cast<const CDialog*>(Globals::g_windows.back()) != NULL)
                ++dialogsAfter;
            if (chosen && !raised && slow.waitReady(0))
            {
                raised = true;
                ASSERT_EQ(0, raise(signal));
            }
        });
        EXPECT_EQ(-1, commander.execute());
        FrameHook::remove();
        EXPECT_TRUE(raised);
        EXPECT_EQ(0, dialogsAfter) << "no question or box drawn after the signal";
        EXPECT_EQ(std::vector<std::string>({"other"}), listDir(m_right.path()));
        EXPECT_EQ(film, readFile(m_left / "film"));
        EXPECT_EQ(1u, Globals::g_windows.size());
    }
}
} // namespace
