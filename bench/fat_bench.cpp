// Speed on a FAT memory card, run inside User-mode Linux on a real vfat file
// system by bench/run_fat_bench.sh (as root there, so that it can drop the
// caches). Everything is measured against a plain command on the same
// folder in the same run:
//   - listing folders of 1,000 to 20,000 entries with CFileLister, cold
//     (caches dropped before each run) and warm, against `ls -f`, which
//     only reads the folder, and against the same reading in this process
//     (opendir and readdir alone), which has no process to start;
//   - the time from "Copy >" to the first command of a copy of a folder of
//     10,000 files: the checks' walk (CTransferCheck, as the check window
//     runs it, without the pacing of its frames) and the start of the
//     operation with the totals the checks measured, cold, against
//     `ls -lR` of the folder, which looks up every entry once as well. The
//     walk that the operation would make of its own without those totals is
//     measured after it, as it would run during the copy.
//
//   fat_bench CARD [SIZES...]      (default 1000 5000 10000 20000)
//
// Listings: the best of 5 runs; the copy: medians of 3. Starting a process
// inside User-mode Linux takes long (tenths of a second): the commands are
// timed net of their start.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CFileLister.h"
#include "COperation.h"
#include "CTransferCheck.h"
#include "CTreeWalk.h"
#include "Check_utils.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// Runs of each listing (the best is kept) and of the copy's start (the
// median is kept).
const int kListRuns = 5;
const int kRuns = 3;
const int kCopyFiles = 10000;

double msSince(const Clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes what is cached back and drops it: the next access reads the card.
bool dropCaches()
{
    sync();
    const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY);
    const bool dropped = fd >= 0 && write(fd, "3", 1) == 1;
    if (fd >= 0)
        close(fd);
    return dropped;
}

void run(const std::string& command)
{
    if (system(command.c_str()) != 0)
        fprintf(stderr, "failed: %s\n", command.c_str());
}

// Starting a process costs more than reading a small folder: the commands
// are timed net of the time they take on an empty folder, with the caches
// holding the programs but not the folder they read. The code of this
// program is kept in the caches the same way, as that of the file manager
// is while it runs: a small folder in memory is listed after each drop.
class CCommandClock
{
public:
    CCommandClock(const std::string& emptyFolder, const std::string& warmFolder)
        : m_empty(emptyFolder), m_warm(warmFolder), m_startMs(0)
    {
        // The best start, as the listings keep their best runs: a median
        // start would be taken off a best run.
        m_startMs = timeRun("ls -f");
        for (int i = 0; i < 8; ++i)
            m_startMs = std::min(m_startMs, timeRun("ls -f"));
    }

    double startMs() const { return m_startMs; }

    // Drops the caches, then loads the programs again.
    void coldFolders() const
    {
        dropCaches();
        timeRun("ls -f");
        CFileLister lister;
        lister.list(m_warm);
    }

    double netMs(const std::string& command, const std::string& folder) const
    {
        const Clock::time_point start = Clock::now();
        run(command + " '" + folder + "' >/dev/null");
        return std::max(0.0, msSince(start) - m_startMs);
    }

private:
    double timeRun(const std::string& command) const
    {
        const Clock::time_point start = Clock::now();
        run(command + " '" + m_empty + "' >/dev/null");
        return msSince(start);
    }

    const std::string m_empty;
    const std::string m_warm;
    double m_startMs;
};

// f's own time, with the folders cold (caches dropped) or warm.
template <typename F> double timeOnce(const CCommandClock& clock, const bool cold, F f)
{
    if (cold)
        clock.coldFolders();
    return f();
}

// The best of kListRuns rounds of three ways of listing, taken in turns so
// that the machine's other work weighs on each alike (the host runs
// User-mode Linux among its other processes).
template <typename A, typename B, typename C>
std::vector<double> bestMs(const CCommandClock& clock, const bool cold, A a, B b, C c)
{
    std::vector<double> best(3, 1e12);
    for (int i = 0; i < kListRuns; ++i)
    {
        best[0] = std::min(best[0], timeOnce(clock, cold, a));
        best[1] = std::min(best[1], timeOnce(clock, cold, b));
        best[2] = std::min(best[2], timeOnce(clock, cold, c));
    }
    return best;
}

// A folder as a card holds music or games: long names, a folder every tenth
// entry. Files are empty: their names are what the folder holds. The number
// leads, so that each name's short alias is free at the first try: FAT
// makes one for every long name, and each try scans the folder.
void makeFolder(const std::string& dir, const int count, const bool withFolders)
{
    mkdir(dir.c_str(), 0755);
    for (int i = 0; i < count; ++i)
    {
        char name[128];
        const bool folder = withFolders && i % 10 == 0;
        snprintf(name, sizeof(name), "%s/%05d %s - A Somewhat Long Name%s", dir.c_str(), i,
                 folder ? "Album" : "Track", folder ? "" : ".mp3");
        if (folder)
            mkdir(name, 0755);
        else
            close(open(name, O_CREAT | O_WRONLY, 0644));
    }
    sync();
}

void listings(const std::string& card, const std::vector<int>& sizes, const CCommandClock& clock)
{
    printf("%8s  %10s %10s %10s %6s %6s  %10s %10s %10s %6s %6s\n", "entries", "ls -f", "readdir",
           "list", "ls", "rd", "ls -f", "readdir", "list", "ls", "rd");
    printf("%8s  %-46s  %-46s\n", "", "cold: ms, and ratios of list to ls -f, readdir",
           "warm: the same");
    for (const int count : sizes)
    {
        const std::string dir = card + "/list" + std::to_string(count);
        makeFolder(dir, count, true);
        CFileLister lister;
        const auto ls = [&] { return clock.netMs("ls -f", dir); };
        const auto list = [&] {
            const Clock::time_point start = Clock::now();
            lister.list(dir);
            return msSince(start);
        };
        // What ls -f does, in this process: the floor of any listing.
        const auto readOnly = [&] {
            const Clock::time_point start = Clock::now();
            DIR* folder = opendir(dir.c_str());
            int names = 0;
            while (folder != NULL && readdir(folder) != NULL)
                ++names;
            if (folder != NULL)
                closedir(folder);
            return names > 0 ? msSince(start) : 0.0;
        };
        for (const bool cold : {true, false})
        {
            const std::vector<double> best = bestMs(clock, cold, ls, readOnly, list);
            const double lsMs = best[0];
            const double readMs = best[1];
            const double listMs = best[2];
            if (cold)
                printf("%8d ", count);
            printf(" %10.1f %10.1f %10.1f %6.2f %6.2f ", lsMs, readMs, listMs, listMs / lsMs,
                   listMs / readMs);
        }
        printf("\n");
        fflush(stdout);
    }
}

void copyStart(const std::string& card, const CCommandClock& clock)
{
    const std::string source = card + "/copy" + std::to_string(kCopyFiles);
    const std::string destination = card + "/into";
    makeFolder(source, kCopyFiles, false);
    mkdir(destination.c_str(), 0755);
    const std::vector<std::string> sources(1, source);

    std::vector<double> lsTimes;
    std::vector<double> startTimes;
    std::vector<double> ownWalkTimes;
    for (int i = 0; i < kRuns; ++i)
    {
        clock.coldFolders();
        lsTimes.push_back(clock.netMs("ls -lR", source));

        clock.coldFolders();
        Clock::time_point start = Clock::now();
        CTransferCheck check(sources, destination, false, Check_utils::fileSystemOf(destination));
        check.finish();
        const Check_utils::T_ITEM& item = check.getResult().items.at(0);
        COperation operation(COperation::T_KIND_COPY, sources, destination);
        operation.setSourceTotals(std::vector<File_utils::T_SIZE>(1, item.bytes),
                                  std::vector<File_utils::T_SIZE>(1, item.entries));
        operation.update();
        startTimes.push_back(msSince(start));

        // What the operation would walk without the totals, right after the
        // check, as it would during the copy.
        start = Clock::now();
        CTreeWalk walk;
        walk.start(sources);
        walk.finish();
        ownWalkTimes.push_back(msSince(start));
        if (walk.getEntries() != item.entries || walk.getBytes() != item.bytes)
            fprintf(stderr, "the check measured %llu entries, the walk %llu\n", item.entries,
                    walk.getEntries());

        operation.stop();
        while (operation.update() != COperation::T_STATE_DONE)
            operation.waitForCommand(10);
        run("rm -rf '" + destination + "' && mkdir '" + destination + "'");
    }
    const double ls = median(lsTimes);
    const double first = median(startTimes);
    const double ownWalk = median(ownWalkTimes);
    printf("\ncopy of a folder of %d files, cold:\n", kCopyFiles);
    printf("  ls -lR:                                %10.1f ms\n", ls);
    printf("  Copy > to the first command:           %10.1f ms  %.2f x ls -lR\n", first,
           first / ls);
    printf("  the operation's own walk, now spared:  %10.1f ms  (with it: %.2f x ls -lR)\n",
           ownWalk, (first + ownWalk) / ls);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: fat_bench CARD [SIZES...]\n");
        return 2;
    }
    const std::string card = argv[1];
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 5000, 10000, 20000};
    if (!dropCaches())
        printf("(the caches cannot be dropped here: cold figures are warm)\n");
    const std::string empty = card + "/empty";
    mkdir(empty.c_str(), 0755);
    const char* const memory = getenv("TMPDIR");
    const std::string warm = std::string(memory != NULL ? memory : "/tmp") + "/warm";
    makeFolder(warm, 100, true);
    const CCommandClock clock(empty, warm);
    printf("ls is timed net of its start on an empty folder: %.1f ms\n\n", clock.startMs());
    listings(card, sizes, clock);
    copyStart(card, clock);
    return 0;
}
