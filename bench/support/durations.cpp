/*
 * Collects run times as fractional microseconds and takes their median from a copy, leaving the
 * samples in order.
 */
#include "durations.h"

#include <algorithm>

namespace bench {

void Durations::add(Clock::duration elapsed) {
    samples.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
}

double Durations::medianMicroseconds() const {
    if (samples.empty())
        return 0.0;
    std::vector<double> sorted = samples;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    if (sorted.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    // nth_element leaves the smaller values before middle: for 40, 10, 30, 20 upper is 30, lower
    // 20, the median 25.
    const double lower = *std::max_element(sorted.begin(), middle);
    return (lower + upper) / 2.0;
}

} // namespace bench
