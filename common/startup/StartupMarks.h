#pragma once

// Start-up marks for the start-up benchmark: with TARVELO_BENCH_FIRST_FRAME=1 in the environment,
// mark() prints "startup-mark <name> <CLOCK_MONOTONIC ns> <peak resident KiB>" on standard output, and the benchmark
// turns the marks into a breakdown of where the time to the first frame goes. Without the variable
// it prints nothing and costs one cached test.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace StartupMarks {

inline bool enabled() {
    static const bool on = [] {
        const char* value = std::getenv("TARVELO_BENCH_FIRST_FRAME");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

inline long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec);
}

// The peak resident size so far, in KiB (VmHWM of /proc/self/status), or -1.
inline long peakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kb;
}

inline void mark(const char* name) {
    if (!enabled())
        return;
    const long long now = monotonicNs();
    std::printf("startup-mark %s %lld %ld\n", name, now, peakResidentKb());
    std::fflush(stdout);
}

// The line the benchmark waits for: the first frame on screen is done. Under callgrind, the
// instructions so far are written out here too (a few instructions that do nothing otherwise).
inline void printFirstFrame() {
    std::printf("first-frame-monotonic-ns %lld\n", monotonicNs());
    std::fflush(stdout);
#ifdef CALLGRIND_DUMP_STATS_AT
    CALLGRIND_DUMP_STATS_AT("first-frame");
#endif
}

} // namespace StartupMarks
