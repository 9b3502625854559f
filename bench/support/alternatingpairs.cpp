#include "alternatingpairs.h"

namespace bench {

bool runAlternatingPairs(benchmark::State &state, const std::function<bool()> &warmUp,
                         const std::function<bool()> &one, const std::function<bool()> &other) {
    if (!warmUp()) {
        state.SkipWithError("the first payment failed");
        return false;
    }
    bool oneFirst = true;
    for (auto _ : state) {
        const bool done = oneFirst ? one() && other() : other() && one();
        if (!done) {
            state.SkipWithError("a payment failed");
            return false;
        }
        oneFirst = !oneFirst;
    }
    return true;
}

} // namespace bench
