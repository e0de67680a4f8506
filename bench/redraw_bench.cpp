// Redraws of the main screen, for counting instructions with callgrind
// (bench/run_redraw_bench.sh): only the function benchMeasured is measured.
//
//   redraw_bench first|warm short|entry|long [COUNT]
//       the first frame of a new main screen, or a redraw after it, with
//       ".." and 20 entries in each panel (every one of the 14 rows used),
//       named like "f12", "entry number 12.txt" or with 66 characters;
//       COUNT (1 by default) redraws are measured, "first" followed by
//       warm ones. An emulator counts the whole run, not one function
//       (bench/run_device_bench.sh): the difference between two counts
//       takes the start-up and the end out.
//   redraw_bench down|page
//       one Down key, or one page down, and the redraw it asks for, in a
//       directory of 100,000 entries, with the cursor already scrolling
#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CCommander.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
SDL_Event keyDown(const SDLKey key)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

// One key as the event loop handles it: the handler, then the redraw it
// asks for.
void handleKey(CCommander& commander, const SDLKey key)
{
    SDL_Event event = keyDown(key);
    if (commander.keyPress(event))
        SDL_utils::renderAll();
}

std::string makeDirectory(const int count, const char* kind)
{
    // A fixed path: the title's glyphs are the same in every run.
    const std::string dir = "/tmp/commander-redraw-bench";
    (void)!system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);
    for (int i = 0; i < count; ++i)
    {
        char name[256];
        if (strcmp(kind, "short") == 0)
            snprintf(name, sizeof(name), "%s/f%02d", dir.c_str(), i);
        else if (strcmp(kind, "long") == 0)
            snprintf(name, sizeof(name),
                     "%s/%02d a long name that is much wider than the panel's own column.txt",
                     dir.c_str(), i);
        else if (strcmp(kind, "entry") == 0)
            snprintf(name, sizeof(name), "%s/entry number %02d.txt", dir.c_str(), i);
        else if (strcmp(kind, "chinese") == 0)
        {
            // Two of a few hundred common letters, different in every name.
            static const char* const letters[] = {
                "\xE5\xB0\x8F", "\xE8\xAF\xB4", "\xE6\xB8\xB8", "\xE6\x88\x8F", "\xE9\x9F\xB3",
                "\xE4\xB9\x90", "\xE5\x9B\xBE", "\xE7\x89\x87", "\xE4\xB9\xA6", "\xE7\x94\xB5",
                "\xE5\xBD\xB1", "\xE6\xAD\x8C", "\xE6\x9B\xB2", "\xE5\xAD\x98", "\xE6\xA1\xA3",
                "\xE8\xAE\xBE", "\xE7\xBD\xAE", "\xE6\x96\x87", "\xE4\xBB\xB6", "\xE5\xA4\xB9"};
            snprintf(name, sizeof(name), "%s/%s%s%02d.txt", dir.c_str(), letters[i % 20],
                     letters[(i * 7 + 3) % 20], i);
        }
        else
            snprintf(name, sizeof(name), "%s/file%07d.txt", dir.c_str(), i);
        close(open(name, O_CREAT | O_WRONLY, 0644));
    }
    return dir;
}
} // namespace

CCommander* g_commander = NULL;
const char* g_what = "";
int g_redraws = 1;

extern "C" __attribute__((noinline)) void benchMeasured()
{
    if (strcmp(g_what, "down") == 0)
        handleKey(*g_commander, SDLK_DOWN);
    else if (strcmp(g_what, "page") == 0)
        handleKey(*g_commander, SDLK_BACKSPACE);
    else
        for (int i = 0; i < g_redraws; ++i)
            SDL_utils::renderAll();
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: redraw_bench first|warm short|entry|long [COUNT], or down|page\n");
        return 2;
    }
    g_what = argv[1];
    if (argc > 3)
        g_redraws = atoi(argv[3]);
    const bool keys = strcmp(g_what, "down") == 0 || strcmp(g_what, "page") == 0;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1 ||
        CResourceManager::instance()->getFont() == NULL)
    {
        fprintf(stderr, "set-up failed (run from the folder that holds res/)\n");
        return 1;
    }
    const std::string dir =
        keys ? makeDirectory(100000, "numbered") : makeDirectory(20, argc > 2 ? argv[2] : "entry");
    {
        CCommander commander(dir, dir);
        g_commander = &commander;
        if (keys)
        {
            // The cursor on the bottom row: from here every Down scrolls.
            SDL_utils::renderAll();
            for (int i = 0; i < 20; ++i)
                handleKey(commander, SDLK_DOWN);
            for (int i = 0; i < 3; ++i)
                handleKey(commander, SDLK_BACKSPACE);
        }
        else if (strcmp(g_what, "warm") == 0)
            SDL_utils::renderAll();
        benchMeasured();
    }
    (void)!system(("rm -rf '" + dir + "'").c_str());
    SDL_utils::hastalavista();
    return 0;
}
