// Listing speed of CFileLister against `ls -lU`, which also reads and stats
// every entry, measured in the same run on the same directories.
//   lister_bench [SIZES...]   (default 1000 10000 100000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CFileLister.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F> double timeIt(F f, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const Clock::time_point start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return median(times);
}

std::string makeDirectory(int count)
{
    char pattern[] = "/tmp/lister-bench-XXXXXX";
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
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    printf("%10s %14s %14s %8s\n", "entries", "list (ms)", "ls -lU (ms)", "ratio");
    for (int count : sizes)
    {
        const std::string dir = makeDirectory(count);
        const int runs = count >= 100000 ? 5 : 15;
        CFileLister lister;
        lister.list(dir); // warm the caches for both
        const double list = timeIt([&] { lister.list(dir); }, runs);
        const std::string command = "ls -lU '" + dir + "' >/dev/null";
        const double ls = timeIt([&] { (void)!system(command.c_str()); }, runs);
        printf("%10d %14.2f %14.2f %8.2f\n", count, list * 1000, ls * 1000, list / ls);
        (void)!system(("rm -rf '" + dir + "'").c_str());
    }
    return 0;
}
