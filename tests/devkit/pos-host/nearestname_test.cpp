/*
 * Checks which known key nearestName suggests for a mistyped one. The table covers slips that must
 * still find their key and texts that must find none, and a separate test covers the choice
 * between two near names.
 */
#include "nearestname.h"
#include "rowname.h"

#include <gtest/gtest.h>

using poshost::nearestName;

namespace {

const QStringList kKeys{"timeout",   "url",         "secretKey",      "merchantUserId",
                        "serviceId", "confirmMode", "paymentProvider"};

// An empty expected text means that no name is near enough to be suggested.
struct NearestCase {
    const char *name;
    const char *typed;
    const char *expected;
};

// gtest uses this to print a failing row by its name.
void PrintTo(const NearestCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class NearestName : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestName, IsTheKeyMeantOrNone) {
    EXPECT_EQ(nearestName(GetParam().typed, kKeys), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NearestName,
    ::testing::Values(NearestCase{"letterCase", "secretkey", "secretKey"},
                      NearestCase{"allCapitals", "URL", "url"},
                      NearestCase{"letterMissing", "timout", "timeout"},
                      NearestCase{"lettersSwapped", "sreviceId", "serviceId"},
                      NearestCase{"wordMissing", "merchantId", "merchantUserId"},
                      NearestCase{"shortened", "confirm", "confirmMode"},
                      NearestCase{"underscore", "payment_provider", "paymentProvider"},
                      NearestCase{"unrelated", "token", ""}, NearestCase{"short", "id", ""},
                      NearestCase{"empty", "", ""}),
    RowName());

TEST(NearestNameChoice, TakesTheCloserOfTwo) {
    // "abxy" differs from "abcd" in two letters and "abcx" in one. The closer name stands second,
    // so taking the first near one would fail.
    EXPECT_EQ(nearestName("abcd", {"abxy", "abcx"}), "abcx");
    EXPECT_EQ(nearestName("main", {"Main"}), "Main");
}

} // namespace
