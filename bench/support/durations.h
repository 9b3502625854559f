#pragma once

#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Wall times of single runs, in microseconds.
class Durations {
public:
    void add(Clock::duration elapsed);
    // The middle value (mean of the two middle ones for an even count); 0 when empty.
    double medianMicroseconds() const;
    // The value below which `fraction` of the runs lie (nearest rank); 0 when empty.
    double quantileMicroseconds(double fraction) const;
    bool isEmpty() const { return samples.empty(); }

private:
    std::vector<double> samples;
};

} // namespace bench
