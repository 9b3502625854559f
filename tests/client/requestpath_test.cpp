/*
 * Checks the exact address a request goes to, from the configured base url down to single path
 * segments filled from outside values. Requests go out through sendRequest, cancel,
 * switchConfirmMode and payment, and the url recorded in service.sent is compared as encoded
 * bytes, so a difference in escaping alone fails a row. Where a request is expected, its reply is
 * queued before the call. One or two dots as a segment are the exception: nothing may be sent, and
 * the refusal shows in the result and the log.
 */
#include "clientundertest.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"

#include "paymentprocessingrequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tests::doubles;

using clickpass::Interface;

struct JoinCase {
    const char *name;
    const char *base;
    const char *path;
    const char *wire;
};

class UrlJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(UrlJoin, PutsExactlyOneSlashBetween) {
    ScriptedRestClient service;
    ClientUnderTest client(Interface::ConfirmModeOn, QString::fromUtf8(GetParam().base));
    service.reply(paid(QStringLiteral("1")));
    client.sendRequest(Interface::Payment, QString::fromUtf8(GetParam().path), QJsonObject());
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_TRUE(service.sent[0].url.isValid());
    EXPECT_EQ(service.sent[0].url.toEncoded(), QByteArray(GetParam().wire));
}

// Slashes at the end of the base make no difference once a path follows: merchant, merchant/ and
// merchant// all become merchant/click_pass/payment. An empty path leaves the base as configured,
// with or without its slash. A query or fragment of the base stays behind the joined path, so
// /v2?lang=ru#top with click_pass/confirm gives /v2/click_pass/confirm?lang=ru#top.
INSTANTIATE_TEST_SUITE_P(
    BaseUrls, UrlJoin,
    ::testing::Values(
        JoinCase{"hostOnly", "http://127.0.0.1", "click_pass/payment",
                 "http://127.0.0.1/click_pass/payment"},
        JoinCase{"hostWithSlash", "http://127.0.0.1/", "click_pass/payment",
                 "http://127.0.0.1/click_pass/payment"},
        JoinCase{"pathWithoutSlash", "http://h:1/v2/merchant", "click_pass/payment",
                 "http://h:1/v2/merchant/click_pass/payment"},
        JoinCase{"pathWithSlash", "http://h:1/v2/merchant/", "click_pass/payment",
                 "http://h:1/v2/merchant/click_pass/payment"},
        JoinCase{"queryAndFragmentStay", "https://h:8443/v2?lang=ru#top", "click_pass/confirm",
                 "https://h:8443/v2/click_pass/confirm?lang=ru#top"},
        JoinCase{"encodedBasePath", "http://h/a%20b/", "x", "http://h/a%20b/x"},
        JoinCase{"doubleSlashAtTheEnd", "http://h:1/v2/merchant//", "click_pass/payment",
                 "http://h:1/v2/merchant/click_pass/payment"},
        // As the settings may hold it: read tolerantly, sent encoded.
        JoinCase{"spaceInBasePath", "http://h:1/v2/mer chant", "click_pass/payment",
                 "http://h:1/v2/mer%20chant/click_pass/payment"},
        JoinCase{"strayPercentInBasePath", "http://h:1/v2/100%/", "click_pass/payment",
                 "http://h:1/v2/100%25/click_pass/payment"},
        JoinCase{"emptyPathWithoutSlash", "http://h:1/v2/merchant", "", "http://h:1/v2/merchant"},
        JoinCase{"emptyPathWithSlash", "http://h:1/v2/merchant/", "", "http://h:1/v2/merchant/"},
        JoinCase{"emptyPathHostOnly", "http://127.0.0.1", "", "http://127.0.0.1"}),
    RowName());

struct SegmentCase {
    const char *name;
    const char *value;
    const char *encoded;
};

class OutsideValue : public ::testing::TestWithParam<SegmentCase> {
protected:
    ScriptedRestClient service;
    ClientUnderTest client;
};

TEST_P(OutsideValue, StaysOneReversalSegment) {
    PaymentProcessingRequest request;
    request.rrn = QString::fromUtf8(GetParam().value);
    service.reply(paid(QStringLiteral("1")));
    client.cancel(request);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].url.toEncoded(),
              QByteArray("http://127.0.0.1:9/api/payment/reversal/77/") + GetParam().encoded);
    // Joined unescaped, "?x" would be read as a query and "#f" as a fragment, and the segment
    // would lose its text.
    EXPECT_TRUE(service.sent[0].url.query().isEmpty());
    EXPECT_TRUE(service.sent[0].url.fragment().isEmpty());
}

TEST_P(OutsideValue, StaysOneServiceIdSegment) {
    client.serviceId = QString::fromUtf8(GetParam().value);
    service.reply(paid(QStringLiteral("1")));
    client.switchConfirmMode();
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].url.toEncoded(),
              QByteArray("http://127.0.0.1:9/api/click_pass/confirmation/") + GetParam().encoded);
}

// With the service id "%1%2" and this rrn "%2", both values look like QString::arg place markers.
// Filling them in raw, one arg call after the other, would let the second value replace part of
// the first; the row expects %251%252/%252.
TEST_P(OutsideValue, StaysOneSegmentBeforeTheRrn) {
    client.serviceId = QString::fromUtf8(GetParam().value);
    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("%2");
    service.reply(paid(QStringLiteral("1")));
    client.cancel(request);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].url.toEncoded(),
              QByteArray("http://127.0.0.1:9/api/payment/reversal/") + GetParam().encoded +
                  "/%252");
}

// A percent sign is escaped like other special characters, so "%2F" goes out as %252F and decodes
// to the same three characters, not to a slash. In "../../admin" the escaped slashes keep the dots
// inside one segment. Three dots have no special meaning in a path and pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, OutsideValue,
    ::testing::Values(SegmentCase{"plainId", "451", "451"}, SegmentCase{"slash", "a/b", "a%2Fb"},
                      SegmentCase{"query", "?x", "%3Fx"}, SegmentCase{"fragment", "#f", "%23f"},
                      SegmentCase{"encodedSlash", "%2F", "%252F"},
                      SegmentCase{"parentSteps", "../../admin", "..%2F..%2Fadmin"},
                      SegmentCase{"threeDots", "...", "..."}, SegmentCase{"space", "a b", "a%20b"},
                      SegmentCase{"cyrillic", "платёж", "%D0%BF%D0%BB%D0%B0%D1%82%D1%91%D0%B6"},
                      SegmentCase{"placeholders", "%1%2", "%251%252"}),
    RowName());

// An empty rrn is not refused as dots are: the request goes out and its address ends after the
// service id and a slash.
TEST(EmptyRrn, IsSentWithATrailingSlash) {
    ScriptedRestClient service;
    ClientUnderTest client;
    service.reply(paid(QStringLiteral("1")));
    client.cancel(PaymentProcessingRequest());
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].url.toEncoded(), "http://127.0.0.1:9/api/payment/reversal/77/");
}

const tr::Tr invalidSegment(QStringLiteral("requestInvalidPathSegment"),
                            QStringLiteral("Недопустимый идентификатор в адресе запроса"));

struct DotCase {
    const char *name;
    const char *segment;
};

// Escaping cannot protect these segments, because url rules treat %2E the same as a dot:
// reversal/77/.. would resolve to reversal/ and address something else. So they are refused, and
// no reply is scripted for them.
class DotSegment : public ::testing::TestWithParam<DotCase> {
protected:
    ScriptedRestClient service;
    LogCapture capture;
    ClientUnderTest client;

    // The code stays 0 because no service answered. A failed ASSERT here leaves only this helper,
    // not the calling test.
    void expectRefused(const Interface::RequestResult &result) {
        EXPECT_TRUE(service.sent.empty());
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.message, invalidSegment);
        EXPECT_TRUE(result.data.isEmpty());
        const LogLines lines = capture.lines("clickpass");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().first, Log4Qt::Level::ERROR_INT);
    }
};

TEST_P(DotSegment, AsRrnIsRefused) {
    PaymentProcessingRequest request;
    request.rrn = QString::fromLatin1(GetParam().segment);
    expectRefused(client.cancel(request));
}

TEST_P(DotSegment, AsServiceIdRefusesTheReversal) {
    client.serviceId = QString::fromLatin1(GetParam().segment);
    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("451");
    expectRefused(client.cancel(request));
}

TEST_P(DotSegment, AsServiceIdRefusesTheSwitchAndSoThePayment) {
    client.serviceId = QString::fromLatin1(GetParam().segment);
    expectRefused(client.switchConfirmMode());
    // The refused switch leaves the mode unset, so the payment below has to try the switch again
    // and meets the same refusal.
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeNotSet);

    // Without this, lines left by the direct switch could satisfy the check that the payment
    // logged something.
    capture.clear();
    PaymentProcessingRequest request;
    request.sum = 100;
    const Interface::RequestResult result = client.payment(request);
    EXPECT_TRUE(service.sent.empty());
    EXPECT_EQ(result.message, invalidSegment);
    const LogLines lines = capture.lines("clickpass");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              LogLine(Log4Qt::Level::WARN_INT,
                      QStringLiteral("Ошибка при переключении режима подтверждения: %1")
                          .arg(invalidSegment.ru())));
}

INSTANTIATE_TEST_SUITE_P(Values, DotSegment,
                         ::testing::Values(DotCase{"dot", "."}, DotCase{"dotDot", ".."}),
                         RowName());

} // namespace
