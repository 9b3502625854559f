#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

// The loop of a benchmark that compares two ways of doing one thing: `warmUp`
// once, unmeasured (the first payment also switches the confirmation mode),
// then a pair of `one` and `other` per iteration, each timing itself. Pairs
// alternate which side goes first, so drift in the machine's load falls on
// both alike. A failed step skips the benchmark with an error; false then.
bool runAlternatingPairs(benchmark::State &state, const std::function<bool()> &warmUp,
                         const std::function<bool()> &one, const std::function<bool()> &other);

// a / b, or 0 when b is.
inline double ratio(double a, double b) {
    return b > 0.0 ? a / b : 0.0;
}

} // namespace bench
