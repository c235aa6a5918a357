#pragma once
// Timing frames one by one, with what each allocated (bench/support/Allocations.h), and the
// percentiles the benchmarks report.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/support/Allocations.h"

namespace bench {

/// What one frame took: its wall time and the counted allocations made during it.
struct FrameCost {
    double seconds = 0;
    long allocations = 0;
};

/// Runs `frame` once and measures it. Measuring allocates nothing itself.
template <class Frame>
FrameCost measureFrame(Frame&& frame) {
    const long before = allocations();
    const auto start = std::chrono::steady_clock::now();
    frame();
    const auto end = std::chrono::steady_clock::now();
    const long made = allocations() - before;
    return {std::chrono::duration<double>(end - start).count(), made};
}

/// The q-quantile of the samples by nearest rank: the ceil(q × n)-th smallest (q = 0.5 the
/// median, q = 1 the largest); 0 for no samples.
inline double percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    const double rank = std::ceil(q * static_cast<double>(samples.size()));
    const size_t k = std::min(samples.size() - 1, static_cast<size_t>(std::max(1.0, rank)) - 1);
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(k), samples.end());
    return samples[k];
}

}  // namespace bench
