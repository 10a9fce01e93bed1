#pragma once
// Summary figures of timings, shared by the benchmarks and the test kit's
// speed report. No Windows header here.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// Nearest-rank percentile, p in [0, 1].
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
