// Start of the main screen to its first frame, with both panels on one
// directory as at start-up, against `ls -lU` of that directory, measured in
// the same run: the median wall time of several runs of each.
//
//   startup_bench [ENTRIES] [RUNS]     (default 100000 entries, 5 runs)
//
// Prints one line:
//   entries=<n>  start=<ms>  ls=<ms>  ratio=<start / ls>
// SDL, the font engine and the resources are set up before the clock runs:
// the time is that of the panels' listings and the first frame, each start
// in a child process of its own.
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CCommander.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string makeDirectory(const int count)
{
    char pattern[] = "/tmp/startup-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    for (int i = 0; i < count; ++i)
    {
        char name[64];
        // A few directories among the files, as on a real card.
        snprintf(name, sizeof(name), "%s/%s%07d", dir.c_str(), i % 10 ? "file" : "Dir", i);
        if (i % 10)
            close(open(name, O_CREAT | O_WRONLY, 0644));
        else
            mkdir(name, 0755);
    }
    return dir;
}
} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1 ||
        CResourceManager::instance()->getFont() == NULL)
    {
        fprintf(stderr, "set-up failed (run from the folder that holds res/)\n");
        return 1;
    }
    const std::string dir = makeDirectory(count);
    const std::string ls = "ls -lU '" + dir + "' >/dev/null";
    (void)!system(ls.c_str()); // the directory in the caches for both
    std::vector<double> start;
    std::vector<double> list;
    for (int i = 0; i < runs; ++i)
    {
        Clock::time_point begin = Clock::now();
        (void)!system(ls.c_str());
        list.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
        // Each start in a child of its own, so that no run finds the texts
        // of the one before it already rendered.
        begin = Clock::now();
        const pid_t child = fork();
        if (child == 0)
        {
            CCommander commander(dir, dir);
            SDL_utils::renderAll();
            SDL_Flip(Globals::g_screen);
            _exit(0);
        }
        waitpid(child, NULL, 0);
        start.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    const double s = median(start);
    const double l = median(list);
    printf("entries=%d  start=%.1fms  ls=%.1fms  ratio=%.2f\n", count, s * 1000, l * 1000, s / l);
    (void)!system(("rm -rf '" + dir + "'").c_str());
    SDL_utils::hastalavista();
    return 0;
}
