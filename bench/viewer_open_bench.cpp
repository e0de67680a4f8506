// CPU time of opening the text viewer on a file (reading it and building its
// line index) against the CPU time of `wc -l` on the same file, measured in
// the same run; the median of several runs of each.
//
//   viewer_open_bench LABEL FILE [RUNS]
//
// Prints one line:
//   LABEL  viewer=<ms>  wc=<ms>  ratio=<viewer / wc>
// Starts SDL on its dummy video driver with the program's resources (from
// res/ in the working directory), as the program has them when it opens the
// viewer.
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CResourceManager.h"
#include "CViewer.h"
#include "Globals.h"

namespace
{
double seconds(const struct timeval& t)
{
    return t.tv_sec + t.tv_usec / 1e6;
}

// User and system time used so far by the process or its waited children.
double cpu(const int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU time of one `wc -l FILE`, its output discarded.
double wcOnce(const char* path)
{
    const double before = cpu(RUSAGE_CHILDREN);
    const pid_t child = fork();
    if (child == 0)
    {
        if (freopen("/dev/null", "w", stdout) == NULL)
            _exit(127);
        execlp("wc", "wc", "-l", path, static_cast<char*>(NULL));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return cpu(RUSAGE_CHILDREN) - before;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: viewer_open_bench LABEL FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? atoi(argv[3]) : 9;
    SDL_Init(SDL_INIT_VIDEO);
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1 ||
        CResourceManager::instance()->getFont() == NULL)
    {
        fprintf(stderr, "set-up failed (run from the folder that holds res/)\n");
        return 1;
    }
    std::vector<double> viewer;
    std::vector<double> wc;
    for (int i = 0; i < runs; ++i)
    {
        // Taken in turns, so that both meet the same state of the machine.
        wc.push_back(wcOnce(argv[2]));
        const double before = cpu(RUSAGE_SELF);
        {
            CViewer open(argv[2]);
        }
        viewer.push_back(cpu(RUSAGE_SELF) - before);
    }
    const double v = median(viewer);
    const double w = median(wc);
    printf("%-14s viewer=%.2fms  wc=%.2fms  ratio=%.1f\n", argv[1], v * 1000, w * 1000,
           w > 0 ? v / w : 0.0);
    CResourceManager::instance()->sdlCleanup();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
