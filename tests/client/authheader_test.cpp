/*
 * Checks the authorization header, which joins merchant id, digest and timestamp with colons.
 * Tests that go through getAuthHeader cannot choose the time, so they split the header and
 * recompute the digest from the timestamp found in it. Tests that go through authValueAt pass a
 * fixed timestamp and compare the complete text. Each test builds its own client, so no
 * credentials carry over.
 */
#include "authvalue.h"
#include "clientundertest.h"
#include "requestsignature.h"
#include "rowname.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct AuthCase {
    const char *name;
    const char *merchantUserId;
    const char *secretKey;
};

class AuthHeader : public ::testing::TestWithParam<AuthCase> {};

TEST_P(AuthHeader, SignsTheTimestampWithTheKey) {
    ClientUnderTest client;
    client.merchantUserId = QString::fromUtf8(GetParam().merchantUserId);
    client.secretKey = QString::fromUtf8(GetParam().secretKey);

    // The client reads the clock between these two readings. Whole seconds are compared, so
    // 1700000000999 ms counts as 1700000000, and both bounds below have to be inclusive.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000;
    const QString header = client.getAuthHeader();
    const qint64 after = QDateTime::currentMSecsSinceEpoch() / 1000;

    // The merchant id may itself hold colons; the digest and the timestamp never do.
    const QString timestamp = header.section(QLatin1Char(':'), -1);
    const QString digest = header.section(QLatin1Char(':'), -2, -2);
    // With the merchant id "m:1" the header has four sections, and 0 to -3 joins the first two
    // back into "m:1". With an empty id the same range yields an empty text.
    const QString merchant = header.section(QLatin1Char(':'), 0, -3);
    EXPECT_EQ(merchant, client.merchantUserId);

    bool numeric = false;
    const qint64 seconds = timestamp.toLongLong(&numeric);
    // Stops the test here, because a failed conversion yields 0 and the range checks would then
    // mislead.
    ASSERT_TRUE(numeric) << header.toStdString();
    EXPECT_EQ(timestamp, QString::number(seconds)) << "no sign, no leading zeros";
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    EXPECT_EQ(digest, QString::fromLatin1(
                          signatureDigest(timestamp.toLatin1(), client.secretKey.toLatin1())));
    EXPECT_EQ(digest.size(), 40);
    EXPECT_EQ(digest, digest.toLower());
}

// The "placeholders" row guards against building the header with chained arg() calls: a merchant
// id of "%2x%3" would have its own markers replaced by the digest and the timestamp.
INSTANTIATE_TEST_SUITE_P(Credentials, AuthHeader,
                         ::testing::Values(AuthCase{"both", "merchant-5", "s3cr3t-key"},
                                           AuthCase{"emptyKey", "merchant-5", ""},
                                           AuthCase{"emptyMerchant", "", "s3cr3t-key"},
                                           AuthCase{"bothEmpty", "", ""},
                                           AuthCase{"colonInMerchant", "m:1", "k"},
                                           AuthCase{"placeholders", "%2x%3", "%1"}),
                         RowName());

struct KnownAuth {
    const char *name;
    const char *merchantUserId;
    const char *secretKey;
    quint64 timestamp;
    const char *header;
};

class AuthValueAt : public ::testing::TestWithParam<KnownAuth> {};

// Written out by hand: the key's bytes are Latin-1, so "é" and "ü" are one byte each.
TEST_P(AuthValueAt, IsTheKnownHeader) {
    const KnownAuth &c = GetParam();
    EXPECT_EQ(clickpass::authValueAt(QString::fromUtf8(c.merchantUserId),
                                     QString::fromUtf8(c.secretKey), c.timestamp),
              QString::fromUtf8(c.header));
}

// The timestamp 4102444800 is above 2147483647, so it would not survive being held in a signed
// 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Known, AuthValueAt,
    ::testing::Values(KnownAuth{"nonAsciiKey", "merchant-5", "clé-ü", 1700000000,
                                "merchant-5:87a7dd3bccff3939ecbf91c24ccd14ea29dfa75b:1700000000"},
                      KnownAuth{"asciiKey", "merchant-5", "s3cr3t-key", 1700000000,
                                "merchant-5:183ad41326812538a46680fdca34c64e565c37fe:1700000000"},
                      KnownAuth{"emptyEverythingPast2038", "", "", 4102444800,
                                ":a80921153be79735a20ad573b72ab8c2ffdf4fb2:4102444800"}),
    RowName());

TEST(AuthHeaderValue, EmptyMerchantIdStartsWithTheColon) {
    ClientUnderTest client;
    client.merchantUserId.clear();
    const QString header = client.getAuthHeader();
    EXPECT_TRUE(header.startsWith(QLatin1Char(':')));
    EXPECT_EQ(header.split(QLatin1Char(':')).size(), 3);
}

TEST(AuthHeaderValue, EmptyKeyHashesTheTimestampAlone) {
    ClientUnderTest client;
    client.secretKey.clear();
    const QStringList parts = client.getAuthHeader().split(QLatin1Char(':'));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1], QString::fromLatin1(signatureDigest(parts[2].toLatin1(), QByteArray())));
}

TEST(AuthHeaderValue, KeyChangesTheDigest) {
    ClientUnderTest first;
    ClientUnderTest second;
    second.secretKey = QStringLiteral("another-key");
    QStringList a;
    QStringList b;
    // Both must fall into one second; bounded retries if a boundary splits them.
    for (int attempt = 0; attempt < 5; ++attempt) {
        a = first.getAuthHeader().split(QLatin1Char(':'));
        b = second.getAuthHeader().split(QLatin1Char(':'));
        if (a[2] == b[2])
            break;
    }
    // The timestamp is hashed as well, so with two different seconds the digests would differ even
    // if the key were ignored. The test fails here rather than pass for that reason.
    ASSERT_EQ(a[2], b[2]);
    EXPECT_NE(a[1], b[1]);
}

} // namespace
