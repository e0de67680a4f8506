// Peak memory that viewing one file costs, as a ratio to the file's size.
//
//   viewer_memory LABEL FILE
//
// Starts SDL on its dummy video driver with the program's screen, the font
// engine and the resources (from res/ in the working directory), takes the
// process's resident size as the baseline, builds a CViewer for FILE and
// draws it once, and prints one line:
//
//   LABEL  size=<bytes>  peak=<bytes>  ratio=<peak / size>
//
// where peak is the highest resident size reached while the viewer was built
// and drawn, minus the baseline. Run one process per file (see
// run_viewer_memory.sh), so that one file's peak does not hide another's.
#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "CResourceManager.h"
#include "CViewer.h"
#include "Globals.h"
#include "Memory_utils.h"

using namespace Memory_utils;

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s LABEL FILE\n", argv[0]);
        return 2;
    }
    const std::string label = argv[1];
    const std::string path = argv[2];
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || info.st_size <= 0)
    {
        fprintf(stderr, "%s: no such file or empty: %s\n", argv[0], path.c_str());
        return 2;
    }
    const long long size = static_cast<long long>(info.st_size);

    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    if (Globals::g_screen == NULL || TTF_Init() == -1)
    {
        fprintf(stderr, "SDL set-up failed: %s\n", SDL_GetError());
        return 1;
    }
    if (CResourceManager::instance()->getFont() == NULL)
    {
        fprintf(stderr, "%s: the font did not load; run from the repository root\n", argv[0]);
        return 1;
    }

    const bool reset = resetPeak();
    const long long baseline = reset ? statusField("VmRSS") : statusField("VmHWM");
    long long peak = 0;
    {
        CViewer viewer(path);
        viewer.render(true);
        peak = statusField("VmHWM");
    }
    if (baseline < 0 || peak < 0)
    {
        fprintf(stderr, "%s: /proc/self/status has no VmRSS or VmHWM\n", argv[0]);
        return 1;
    }
    const long long used = peak - baseline;
    printf("%-16s size=%lld  peak=%lld  ratio=%.3f%s\n", label.c_str(), size, used,
           static_cast<double>(used) / static_cast<double>(size),
           reset ? "" : "  (peak not reset: baseline is start-up's peak)");
    fflush(stdout);

    CResourceManager::instance()->sdlCleanup();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
