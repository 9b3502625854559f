#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace network {

// A time-out in seconds as milliseconds of type Millis. curl takes them as a
// long, which has 32 bits on some machines: a time-out longer than Millis
// holds becomes the longest it holds, never one that wrapped round.
template <typename Millis> Millis millisecondsOf(int seconds) {
    static_assert(std::is_integral<Millis>::value && std::is_signed<Millis>::value,
                  "a signed integer type expected");
    const std::int64_t wanted = std::int64_t{seconds} * 1000;
    const std::int64_t most = std::numeric_limits<Millis>::max();
    const std::int64_t least = std::numeric_limits<Millis>::min();
    return static_cast<Millis>(std::clamp(wanted, least, most));
}

} // namespace network
