#ifndef MEMORY_UTILS_H
#define MEMORY_UTILS_H

// The resident memory of this process, for the memory benches.
namespace Memory_utils
{
// A "VmXXX:  <n> kB" field of /proc/self/status, in bytes; -1 if missing.
long long statusField(const char* name);

// Makes the peak resident size start again from the current one, so that
// start-up's passing peaks do not count; false where the kernel lacks it.
bool resetPeak();
} // namespace Memory_utils

#endif
