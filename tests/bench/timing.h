#pragma once
// Clock and summary figures shared by the benchmarks.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/figures.h"

namespace bench {

inline double NowMicroseconds()
{
    static const double perSecond = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    ::QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1e6 / perSecond;
}

inline double NowMilliseconds()
{
    return NowMicroseconds() / 1e3;
}

// Each run's figure in the order run, each written with a printf format.
inline std::string RunsText(const std::vector<double>& values, const char* format)
{
    std::string text;
    for (double x : values) {
        char item[32];
        std::snprintf(item, sizeof(item), format, x);
        if (!text.empty())
            text += ' ';
        text += item;
    }
    return text;
}

// A benchmark program's body: a failure is printed and gives exit code 1.
template <typename Run>
int Main(const char* name, Run run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        std::printf("%s failed: %s\n", name, e.what());
        return 1;
    }
}

} // namespace bench
