// One redraw of the main screen with 14 rows in each panel, for counting
// instructions with callgrind (bench/run_redraw_bench.sh): only the function
// benchRedraw is measured.
#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "CCommander.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"

extern "C" __attribute__((noinline)) void benchRedraw()
{
    SDL_utils::renderAll();
}

int main()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1 ||
        CResourceManager::instance()->getFont() == NULL)
    {
        fprintf(stderr, "set-up failed (run from the folder that holds res/)\n");
        return 1;
    }
    char pattern[] = "/tmp/redraw-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    // ".." and 20 entries: every one of the 14 rows is used.
    for (int i = 0; i < 20; ++i)
    {
        char name[128];
        snprintf(name, sizeof(name), "%s/entry number %02d.txt", dir.c_str(), i);
        close(open(name, O_CREAT | O_WRONLY, 0644));
    }
    {
        CCommander commander(dir, dir);
        SDL_utils::renderAll(); // warm-up, not measured
        benchRedraw();
    }
    (void)!system(("rm -rf '" + dir + "'").c_str());
    SDL_utils::hastalavista();
    return 0;
}
