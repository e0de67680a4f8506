// Listing a large folder in each order of the panels: by name (as the
// program always listed), by extension, by size and by date, measured in
// the same run, with the number of entries looked up (stat) per listing.
//   sort_bench --make DIR [N]   makes N entries in DIR (default 20000)
//   sort_bench --time DIR       times the listings, ratios to by name
//   sort_bench --list ORDER DIR lists once (name, extension, size, date, or
//                               none: everything but the listing), to be
//                               run under callgrind or strace
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CFileLister.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const char* const kOrders[] = {"name", "extension", "size", "date"};

bool orderOf(const char* name, CFileLister::T_ORDER& order)
{
    for (int i = 0; i < 4; ++i)
        if (strcmp(name, kOrders[i]) == 0)
        {
            order.sort = static_cast<CFileLister::T_SORT>(i);
            return true;
        }
    return false;
}

// Entries as on a full card: every tenth a folder, files of sizes and
// dates spread over a range (sizes without writing the bytes), a few
// extensions.
int make(const std::string& dir, const int count)
{
    const char* const extensions[] = {".png", ".sav", ".zip", ".txt", ""};
    srand(1);
    for (int i = 0; i < count; ++i)
    {
        char name[512];
        snprintf(name, sizeof(name), "%s/%s%06d_%05d%s", dir.c_str(), i % 10 ? "file" : "Dir",
                 rand() % 1000000, i, i % 10 ? extensions[i % 5] : "");
        if (i % 10 == 0)
            mkdir(name, 0755);
        else
        {
            const int fd = open(name, O_CREAT | O_WRONLY, 0644);
            if (fd < 0 || ftruncate(fd, rand() % 100000000) != 0)
                return 1;
            close(fd);
        }
        struct timespec times[2];
        times[0].tv_sec = 1500000000 + rand() % 100000000;
        times[0].tv_nsec = 0;
        times[1] = times[0];
        utimensat(AT_FDCWD, name, times, 0);
    }
    return 0;
}

double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] * 1000;
}

int timeAll(const std::string& dir)
{
    printf("%-10s %9s %8s %10s %10s %9s\n", "order", "ms", "ratio", "entries", "lookups",
           "per entry");
    double byName = 0;
    for (const char* name : kOrders)
    {
        CFileLister::T_ORDER order;
        orderOf(name, order);
        CFileLister lister;
        lister.setOrder(order);
        lister.list(dir); // the caches warmed for every order alike
        std::vector<double> times;
        for (int run = 0; run < 15; ++run)
        {
            const Clock::time_point start = Clock::now();
            lister.list(dir);
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        const double ms = medianMs(times);
        if (byName == 0)
            byName = ms;
        const unsigned int entries = lister.getNbTotal() - 1;
        printf("%-10s %9.2f %8.2f %10u %10lu %9.2f\n", name, ms, ms / byName, entries,
               lister.getNbLookUps(), static_cast<double>(lister.getNbLookUps()) / entries);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--make") == 0)
        return make(argv[2], argc >= 4 ? atoi(argv[3]) : 20000);
    if (argc == 3 && strcmp(argv[1], "--time") == 0)
        return timeAll(argv[2]);
    if (argc == 4 && strcmp(argv[1], "--list") == 0)
    {
        CFileLister::T_ORDER order;
        // Prints as a listing does, so that only the listing differs.
        if (strcmp(argv[2], "none") == 0)
            return printf("0\n") < 0;
        if (!orderOf(argv[2], order))
            return 2;
        CFileLister lister;
        lister.setOrder(order);
        if (!lister.list(argv[3]))
            return 1;
        printf("%lu\n", lister.getNbLookUps());
        return 0;
    }
    fprintf(stderr, "usage: %s --make DIR [N] | --time DIR | --list ORDER DIR\n", argv[0]);
    return 2;
}
