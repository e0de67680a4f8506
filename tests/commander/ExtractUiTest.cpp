// What the user sees while an archive is listed: the "Reading" box once the
// listing takes long, and B with "Yes" stopping it. The slow unzip is a
// stand-in on PATH that waits for the test.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CListingWindow.h"
#include "CResourceManager.h"
#include "Extract_utils.h"
#include "FrameHook.h"
#include "Globals.h"
#include "ProgressBox_utils.h"
#include "SlowCommand.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// Peeks at one queued event without removing it, so it tells whether keys pushed by an earlier
// frame are still unread; the hook lets such frames pass.
bool keysPending()
{
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

TEST(ExtractUi, ALongListingShowsReadingAndStopsOnBAndYes)
{
    TempDir tree;
    TempDir src;
    TempDir dst;
    TempDir tools;
    writeFile(tree / "a.txt", "a");
    // The zip is made with the real command, before SlowCommand takes over unzip; 2>&1 folds
    // errors into the output, so any message fails this check and shows its text.
    ASSERT_EQ("",
              outputOf("cd '" + tree.path() + "' && zip -q '" + (src / "a.zip") + "' a.txt 2>&1"));
    SlowCommand slow(tools.path(), "unzip", SlowCommand::T_MODE_WAIT);
    TTF_Font* font = CResourceManager::instance()->getFont();
    resetKeys();
    // Phases: 0 wait for the box; 1 answer "Stop?"; 2 nothing more expected.
    int phase = 0;
    bool boxShown = false;
    bool stopAsked = false;
    int unexpected = 0;
    // Runs at every flip while extract lists the archive; phase makes each answer happen once and
    // in order.
    FrameHook::install([&] {
        if (keysPending())
            return;
        const CWindow* top = Globals::g_windows.back();
        const CListingWindow* listing = dynamic_cast<const CListingWindow*>(top);
        const CDialog* dialog = dynamic_cast<const CDialog*>(top);
        if (phase == 0 && listing != NULL && listing->isShown())
        {
            // The box's title row is checked 3 pixels below the top that ProgressBox_utils::top(3)
            // gives, and the archive's name 19 pixels below it.
            const int y = ProgressBox_utils::top(3);
            const int x = ProgressBox_utils::kTextX;
            boxShown = textDrawnAt(x, y + 3, font, "Reading", Globals::g_colorTextTitle) &&
                       textDrawnAt(x, y + 19, font, "a.zip", Globals::g_colorTextNormal);
            phase = 1;
            // SDLK_LALT is the key pushed to ask for a stop; the next dialog is then read as the
            // "Stop?" question.
            pushKeyDown(SDLK_LALT);
        }
        else if (dialog != NULL)
        {
            if (phase == 1)
            {
                stopAsked = textDrawnAt(dialog->getX() + 10, dialog->getY() + 19, font, "Stop?",
                                        Globals::g_colorTextNormal);
                phase = 2;
                // SDLK_LCTRL answers that question; from phase 2 on, no dialog is expected.
                pushKeyDown(SDLK_LCTRL);
            }
            else
            {
                // Any later dialog is counted and dismissed with SDLK_LALT, so the loop ends
                // instead of hanging.
                ++unexpected;
                pushKeyDown(SDLK_LALT);
            }
        }
    });
    Extract_utils::extract(screenUser(), src / "a.zip", dst.path());
    FrameHook::remove();
    resetKeys();
    EXPECT_EQ(2, phase);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(stopAsked);
    EXPECT_EQ(0, unexpected) << "a stop is no failure: no other box";
    // A stopped listing extracts nothing into the destination.
    EXPECT_TRUE(listDir(dst.path()).empty());
}
} // namespace
