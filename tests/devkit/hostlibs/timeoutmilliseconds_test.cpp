/*
 * Checks the conversion of a timeout from seconds to milliseconds at a given integer width, where
 * a product that does not fit must stop at the limit of the type instead of wrapping.
 */
#include "timeoutmilliseconds.h"

#include "rowname.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// curl's long is 32 bits wide on i386 and 64 on amd64 and arm64: both widths
// are tried on every machine.
struct TimeoutCase {
    const char *name;
    int seconds;
    std::int32_t as32Bits;
    std::int64_t as64Bits;
};

class TimeoutMilliseconds : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutMilliseconds, FitTheWidthCurlTakes) {
    EXPECT_EQ(network::millisecondsOf<std::int32_t>(GetParam().seconds), GetParam().as32Bits);
    EXPECT_EQ(network::millisecondsOf<std::int64_t>(GetParam().seconds), GetParam().as64Bits);
}

// 4294968 s make 4294968000 ms, which is 2^32 + 704, so a wrapped 32-bit product would be a
// plausible but wrong 704 ms.
INSTANTIATE_TEST_SUITE_P(
    Seconds, TimeoutMilliseconds,
    ::testing::Values(
        TimeoutCase{"theDefault", 10, 10000, 10000},
        TimeoutCase{"longestThatFits32Bits", 2147483, 2147483000, 2147483000},
        TimeoutCase{"firstTooLongFor32Bits", 2147484, INT32_MAX, 2147484000},
        TimeoutCase{"wouldWrapTo704ms", 4294968, INT32_MAX, 4294968000},
        TimeoutCase{"longestSetting", INT_MAX, INT32_MAX, std::int64_t{INT_MAX} * 1000},
        TimeoutCase{"mostNegative", INT_MIN, INT32_MIN, std::int64_t{INT_MIN} * 1000}),
    RowName());

TEST(TimeoutMilliseconds, CurlsOwnTypeNeverWrapsRound) {
    EXPECT_GT(network::millisecondsOf<long>(INT_MAX), 0L);
    // A 32-bit long gives the cap 2147483647 and a 64-bit one 2147484000; "at least" holds for
    // both.
    EXPECT_GE(network::millisecondsOf<long>(2147484), 2147483647L);
}

} // namespace
