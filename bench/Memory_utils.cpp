/*
 * Reads this process's resident-memory fields from /proc/self/status and resets its peak through
 * /proc/self/clear_refs.
 */
#include "Memory_utils.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

long long Memory_utils::statusField(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = strlen(name);
    while (std::getline(status, line))
    {
        // The colon right after the name keeps a longer field that starts with it from matching;
        // atoll skips the spaces, so "VmRSS:   2048 kB" gives 2097152.
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::atoll(line.c_str() + length + 1) * 1024;
    }
    return -1;
}

bool Memory_utils::resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    // The value "5" asks the kernel to reset VmHWM to the current resident size.
    clear << "5" << std::flush;
    // False if the file could not be opened or the write failed.
    return static_cast<bool>(clear);
}
