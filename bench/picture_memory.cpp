// Peak memory of showing one picture in the picture viewer.
//
//   picture_memory LABEL [FILE]
//
// Starts SDL on its dummy video driver with the program's screen, the font
// engine and the resources (from res/ in the working directory), takes the
// process's resident size as the baseline, opens a CImageViewer on FILE (on
// nothing without one), draws it once, toggles 1:1 and draws again, and
// prints one line:
//
//   LABEL  decoded=<w>x<h>  extra=<bytes>  hwm=<bytes>
//
// where extra is the highest resident size reached while the picture was
// decoded and drawn, minus the baseline, and hwm the process's own peak
// (VmHWM) at the end. Run one process per file (see run_picture_memory.sh),
// so that one file's peak does not hide another's.
#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CImageViewer.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "Memory_utils.h"

using namespace Memory_utils;

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        fprintf(stderr, "usage: %s LABEL [FILE]\n", argv[0]);
        return 2;
    }
    const std::string label = argv[1];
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
    long long peak = baseline;
    int width = 0;
    int height = 0;
    if (argc == 3)
    {
        CImageViewer viewer(std::vector<std::string>(1, argv[2]), 0);
        if (viewer.getPicture() == NULL)
        {
            fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2],
                    Picture_utils::message(viewer.getLoadResult()));
            return 1;
        }
        width = viewer.getPicture()->w;
        height = viewer.getPicture()->h;
        viewer.render(true);
        SDL_Event press;
        memset(&press, 0, sizeof(press));
        press.type = SDL_KEYDOWN;
        press.key.keysym.sym = SDLK_LCTRL;
        viewer.keyPress(press);
        viewer.render(true);
        peak = statusField("VmHWM");
    }
    const long long hwm = statusField("VmHWM");
    if (baseline < 0 || peak < 0 || hwm < 0)
    {
        fprintf(stderr, "%s: /proc/self/status has no VmRSS or VmHWM\n", argv[0]);
        return 1;
    }
    printf("%-22s decoded=%dx%d  extra=%lld  hwm=%lld%s\n", label.c_str(), width, height,
           peak - baseline, hwm, reset ? "" : "  (peak not reset: baseline is start-up's peak)");
    fflush(stdout);

    CResourceManager::instance()->sdlCleanup();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
