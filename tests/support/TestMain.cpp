#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "CResourceManager.h"
#include "Globals.h"
#include "TestSupport.h"

namespace
{
// Every test starts with no key held and an empty event queue.
class KeyReset : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { TestSupport::resetKeys(); }
};
} // namespace

// The unit tests run on SDL's dummy video driver with the program's own
// screen format, from the folder that holds res/.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1)
    {
        fprintf(stderr, "SDL set-up: %s\n", SDL_GetError());
        return 1;
    }
    testing::UnitTest::GetInstance()->listeners().Append(new KeyReset);
    const int result = RUN_ALL_TESTS();
    CResourceManager::instance()->sdlCleanup();
    TTF_Quit();
    SDL_Quit();
    return result;
}
