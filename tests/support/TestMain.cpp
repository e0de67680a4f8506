#include <SDL.h>
#include <SDL_ttf.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include "CResourceManager.h"
#include "CSettings.h"
#include "Globals.h"
#include "TestSupport.h"

namespace
{
// Every test starts with no key held and an empty event queue.
class KeyReset : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { TestSupport::resetKeys(); }
};

// The program reads its images and font from res/ in the working directory.
// Started from elsewhere (the build folder, say), the tests move to the
// source tree the build was made from; without res/ there either, they say
// so instead of failing on missing images.
bool findResources()
{
    const char* const kProbe = "res/wy_scorpio.ttf";
    if (access(kProbe, R_OK) == 0)
        return true;
    const char* const source = COMMANDER_SOURCE_DIR;
    if (chdir(source) == 0 && access(kProbe, R_OK) == 0)
        return true;
    fprintf(stderr,
            "%s: the program's resources (%s) are neither in the working directory nor in "
            "the source tree %s; start the tests from the folder that holds res/\n",
            program_invocation_short_name, kProbe, source);
    return false;
}
} // namespace

// The unit tests run on SDL's dummy video driver with the program's own
// screen format, from the folder that holds res/.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!findResources())
        return 1;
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
    // The program keeps its settings beside its file: the tests keep theirs
    // in a folder of their own, never beside the test program.
    TestSupport::TempDir settings;
    CSettings::setFolder(settings.path());
    const int result = RUN_ALL_TESTS();
    CResourceManager::instance()->sdlCleanup();
    TTF_Quit();
    SDL_Quit();
    return result;
}
