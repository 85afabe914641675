// Percentiles of measured times, for benchmarks that report a distribution rather than a mean.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cuevora::bench {

/// The value below which the fraction `p` (0 to 1) of `v` lies, nearest rank; `v` not empty.
inline double percentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace cuevora::bench
