/*
 * Feeds sample outputs to the scan and compares the whole list of findings, so an extra finding
 * fails a row just as a missed one does.
 */
#include "rowname.h"
#include "secretscan.h"

#include <gtest/gtest.h>

using namespace reliability;

namespace {

// The two tokens differ in length, 32 and 8 characters, so finding both takes two passes of the
// scan.
const Secrets secrets{"merchant-secret-5d2c", {"0fabf4db4fc9e28984e52b5d08b5f9df", "77aa77aa"}};

struct ScanCase {
    const char *name;
    QByteArray output;
    QStringList found;
};

class SecretScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SecretScan, NamesWhatLeaked) {
    EXPECT_EQ(secretsIn(GetParam().output, secrets), GetParam().found);
}

// Forty hex digits, the length the Auth pattern demands. The look-alike row shows that the digest
// alone, without a colon on each side and digits after, is not reported.
const QByteArray digest = "3f786850e387550fdab836ed7e6dc881de23001b";

INSTANTIATE_TEST_SUITE_P(
    Outputs, SecretScan,
    ::testing::Values(
        ScanCase{"Clean", "INFO clickpass - Оплата на сумму 1.00\nPOST /x -> ok\n", {}},
        ScanCase{"Key", "digest of 1700000000merchant-secret-5d2c\n", {"the secret key"}},
        ScanCase{"Token", "otp 0fabf4db4fc9e28984e52b5d08b5f9df used", {"1 customer token(s)"}},
        ScanCase{
            "TwoTokens", "77aa77aa and 0fabf4db4fc9e28984e52b5d08b5f9df", {"2 customer token(s)"}},
        ScanCase{"AuthValue", "Auth: 1001:" + digest + ":1700000000\n", {"an Auth value"}},
        ScanCase{"AuthOfEmptyUser", "Auth: :" + digest + ":1700000000", {"an Auth value"}},
        // A payment id or a masked card number is not a secret.
        ScanCase{"LookAlikes", "rrn 4710103925 card 860006******3925 digest " + digest, {}}),
    RowName());

} // namespace
