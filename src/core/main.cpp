#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdlib>
#include <iostream>

#include "CCommander.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "Screen.h"
#include "Shutdown_utils.h"

int main(int, char**)
{
    // putenv keeps the buffer itself, so it must outlive everything: main does.
    char noMouse[] = "SDL_NOMOUSE=1";
    putenv(noMouse);

    SDL_Init(SDL_INIT_VIDEO);
    // After SDL_Init, whose own handlers would turn SIGTERM and SIGINT into
    // events that no window reads.
    Shutdown_utils::install();
    Globals::g_screen = SDL_SetVideoMode(Screen::kWidth, Screen::kHeight, Screen::kBitsPerPixel, 0);
    if (Globals::g_screen == NULL)
    {
        std::cerr << "SDL_SetVideoMode failed: " << SDL_GetError() << std::endl;
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    if (TTF_Init() == -1)
    {
        std::cerr << "TTF_Init failed: " << SDL_GetError() << std::endl;
        return 1;
    }
    // Every text on screen needs the font: without it there is nothing to show.
    if (CResourceManager::instance()->getFont() == NULL)
    {
        SDL_utils::hastalavista();
        return 1;
    }

    CCommander commander("/boot/local", "/boot/local");
    // Ends on "Quit", or on a signal to end once a running operation has
    // stopped (Shutdown_utils): the same way out, status 0.
    commander.execute();
    // SDL goes down before the main screen is destroyed; its destructor
    // touches no SDL object.
    SDL_utils::hastalavista();
    return 0;
}
