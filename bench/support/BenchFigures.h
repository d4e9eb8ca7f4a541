#pragma once

#include <QByteArray>
#include <QByteArrayAlgorithms>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

// What the benchmarks print: the process's peak memory and the median of a run of timings.
namespace BenchFigures {

// A KiB figure of /proc/self/status ("VmHWM:" the peak resident size, "VmRSS:" the current one);
// -1 when it cannot be read.
inline long memoryKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

inline long peakMemoryKb() { return memoryKb("VmHWM:"); }

// The upper median (the middle one of an odd count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One figure with its goal (at most goal) and whether it was met, in the benchmarks' common form.
inline bool printFigure(const char* what, double value, const char* unit, double goal) {
    const bool met = value <= goal;
    std::printf("  %-40s %8.2f %-4s goal <= %.2f %-4s %s\n", what, value, unit, goal, unit, met ? "met" : "MISSED");
    return met;
}

} // namespace BenchFigures
