// The program's delete and copy, run through Operation_utils with the window
// loop as in the program (dummy video driver), against one plain rm -rf or
// cp -r of the same files followed by sync, in the same run (the program
// writes its changes to the device before it is done, so the plain
// commands are timed up to the same point):
//   - deleting 10,000 selected files;
//   - copying 200 selected files of 1 MiB;
//   - copying 200 selected small files (1 KiB) into a new folder;
// and the longest update() of the engine (the longest frame it can cause)
// while a folder of 20,000 files is copied over its namesake, to the end and
// stopped halfway.
// Prints each ratio (program time / plain command time), the median of a
// few rounds, against its limit. Run by bench/run_operations_bench.sh from
// the folder that holds res/.
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "COperation.h"
#include "CResourceManager.h"
#include "CScreenUser.h"
#include "CWindow.h"
#include "Globals.h"
#include "Operation_utils.h"

namespace
{
// Stands where the main screen stands in the program.
class CBackground : public CWindow
{
public:
    virtual void render(const bool) const { SDL_FillRect(Globals::g_screen, NULL, 0); }
    virtual bool isFullScreen() const { return true; }
};

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> makeFiles(const std::string& dir, const int count, const std::size_t size)
{
    mkdir(dir.c_str(), 0755);
    const std::string content(size, 'x');
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
    {
        char name[32];
        snprintf(name, sizeof(name), "/file%05d", i);
        paths.push_back(dir + name);
        const int fd = open(paths.back().c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(size))
        {
            fprintf(stderr, "cannot write %s\n", paths.back().c_str());
            exit(1);
        }
        close(fd);
    }
    return paths;
}

double run(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (system(command.c_str()) != 0)
    {
        fprintf(stderr, "failed: %s\n", command.c_str());
        exit(1);
    }
    return seconds(start);
}

// Processor time of this thread, in milliseconds: on a busy machine the
// wall clock of one call also holds the time other programs ran.
double cpuMs()
{
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Copies src over dst (which holds a folder of the same name) with the
// engine alone, answering "Yes"; stops once half the bytes are there when
// asked. Returns the longest update() in milliseconds, by the wall clock,
// and by processor time in longestCpu.
double longestUpdate(const std::string& src, const std::string& dst, const bool stopHalfway,
                     double& longestCpu)
{
    longestCpu = 0;
    COperation operation(COperation::T_KIND_COPY, std::vector<std::string>(1, src), dst);
    double longest = 0;
    bool stopped = false;
    for (;;)
    {
        const COperation::T_PHASE phase = operation.getProgress().phase;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMs();
        const COperation::T_STATE state = operation.update();
        const double ms = seconds(start) * 1000;
        longestCpu = std::max(longestCpu, cpuMs() - cpuStart);
        if (ms > longest && getenv("BENCH_VERBOSE") != NULL)
            fprintf(stderr, "update of %.1f ms, phase %d to %d, state %d\n", ms, phase,
                    operation.getProgress().phase, state);
        longest = std::max(longest, ms);
        if (state == COperation::T_STATE_DONE)
            break;
        if (state == COperation::T_STATE_QUESTION)
            operation.answer(COperation::T_ANSWER_YES);
        const COperation::T_PROGRESS& progress = operation.getProgress();
        if (stopHalfway && !stopped && progress.totalKnown && progress.done * 2 >= progress.total)
        {
            operation.stop();
            stopped = true;
        }
        if (!operation.waitForCommand(10))
            SDL_Delay(1);
    }
    return longest;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 3;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1 ||
        CResourceManager::instance()->getFont() == NULL)
    {
        fprintf(stderr, "set-up failed (run from the folder that holds res/)\n");
        return 1;
    }
    char pattern[] = "/tmp/operations-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    CBackground background;

    std::vector<double> deleteRatios;
    std::vector<double> copyRatios;
    std::vector<double> smallRatios;
    for (int round = 0; round < rounds; ++round)
    {
        // Delete: the program's delete of the 10,000 selected files, then
        // rm -rf of the folder holding 10,000 such files.
        std::vector<std::string> paths = makeFiles(root + "/del", 10000, 0);
        run("sync");
        auto start = std::chrono::steady_clock::now();
        {
            CScreenUser user;
            Operation_utils::removeFile(user, paths);
        }
        const double program = seconds(start);
        makeFiles(root + "/del", 10000, 0);
        run("sync");
        const double plain = run("rm -rf " + root + "/del/* && sync");
        deleteRatios.push_back(program / plain);
        printf("delete 10,000 files: program %.3f s, rm -rf and sync %.3f s, ratio %.2f\n", program,
               plain, program / plain);

        // Copy: 200 files of 1 MiB, then 200 files of 1 KiB, into an empty
        // folder, then cp -r of the same files into another empty folder.
        for (const std::size_t size : {std::size_t(1024 * 1024), std::size_t(1024)})
        {
            paths = makeFiles(root + "/src", 200, size);
            mkdir((root + "/dst1").c_str(), 0755);
            mkdir((root + "/dst2").c_str(), 0755);
            run("sync");
            start = std::chrono::steady_clock::now();
            {
                CScreenUser user;
                Operation_utils::copyFile(user, paths, root + "/dst1");
            }
            const double programCopy = seconds(start);
            const double plainCopy = run("cp -r " + root + "/src/* " + root + "/dst2 && sync");
            (size > 1024 ? copyRatios : smallRatios).push_back(programCopy / plainCopy);
            printf("copy 200 files of %s: program %.3f s, cp -r and sync %.3f s, ratio %.2f\n",
                   size > 1024 ? "1 MiB" : "1 KiB", programCopy, plainCopy,
                   programCopy / plainCopy);
            run("rm -rf " + root + "/src " + root + "/dst1 " + root + "/dst2");
        }
    }
    // A folder of 20,000 files over its namesake, to the end and stopped.
    makeFiles(root + "/src", 0, 0);
    makeFiles(root + "/src/big", 20000, 512);
    mkdir((root + "/dst").c_str(), 0755);
    makeFiles(root + "/dst/big", 20000, 256);
    double wholeCpu = 0;
    const double whole = longestUpdate(root + "/src/big", root + "/dst", false, wholeCpu);
    run("rm -rf " + root + "/dst/big");
    makeFiles(root + "/dst/big", 20000, 256);
    double halfwayCpu = 0;
    const double halfway = longestUpdate(root + "/src/big", root + "/dst", true, halfwayCpu);
    run("rm -rf " + root + "/src " + root + "/dst");
    rmdir((root + "/del").c_str());
    rmdir(root.c_str());
    printf("longest update, copy of a folder of 20,000 files over its namesake: %.1f ms "
           "(processor %.1f ms); stopped halfway: %.1f ms (processor %.1f ms) (limit 100)\n",
           whole, wholeCpu, halfway, halfwayCpu);
    printf("median ratio, delete 10,000 selected files / rm -rf and sync: %.2f (limit 3)\n",
           median(deleteRatios));
    printf("median ratio, copy 200 files of 1 MiB / cp -r and sync: %.2f (limit 3)\n",
           median(copyRatios));
    printf("median ratio, copy 200 files of 1 KiB into a new folder / cp -r and sync: %.2f "
           "(limit 3)\n",
           median(smallRatios));
    return 0;
}
