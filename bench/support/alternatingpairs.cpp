/*
 * Runs the warm-up, then every side once per benchmark iteration in rotating order, and stops at
 * the first step that returns false.
 */
#include "alternatingpairs.h"

namespace bench {

bool runAlternatingRounds(benchmark::State &state, const std::function<bool()> &warmUp,
                          const std::vector<std::function<bool()>> &sides) {
    if (!warmUp()) {
        state.SkipWithError("the first payment failed");
        return false;
    }
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            // With three sides and first at 1, the order is 1, 2, 0.
            if (!sides[(first + i) % sides.size()]()) {
                state.SkipWithError("a payment failed");
                return false;
            }
        }
        first = (first + 1) % sides.size();
    }
    return true;
}

} // namespace bench
