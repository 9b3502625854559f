#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace bench {

// The loop of a benchmark that compares ways of doing one thing: `warmUp`
// once, unmeasured (the first payment also switches the confirmation mode),
// then one run of each side per iteration, each timing itself. Each round
// starts with the next side in turn, so drift in the machine's load falls on
// all alike. A failed step skips the benchmark with an error; false then.
bool runAlternatingRounds(benchmark::State &state, const std::function<bool()> &warmUp,
                          const std::vector<std::function<bool()>> &sides);

// The same for two sides.
inline bool runAlternatingPairs(benchmark::State &state, const std::function<bool()> &warmUp,
                                const std::function<bool()> &one,
                                const std::function<bool()> &other) {
    return runAlternatingRounds(state, warmUp, {one, other});
}

// a / b, or 0 when b is.
inline double ratio(double a, double b) {
    return b > 0.0 ? a / b : 0.0;
}

} // namespace bench
