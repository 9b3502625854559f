/*
 * Keeps each run's time as a double in microseconds and works out medians and quantiles on a
 * sorted or partly sorted copy, so the samples stay in the order they were added.
 */
#include "durations.h"

#include <algorithm>
#include <cmath>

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
    // Nothing before middle is greater than it now, so the largest there is the lower middle
    // value: 4, 1, 3, 2 gives 2 and 3, hence 2.5.
    const double lower = *std::max_element(sorted.begin(), middle);
    return (lower + upper) / 2.0;
}

double Durations::quantileMicroseconds(double fraction) const {
    if (samples.empty())
        return 0.0;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(fraction * double(sorted.size()));
    // Ranks count from 1: five samples at 0.5 give rank 3, index 2. Both ends are clamped.
    const std::size_t index = rank < 1.0 ? 0 : std::min(sorted.size(), std::size_t(rank)) - 1;
    return sorted[index];
}

} // namespace bench
