#include "clientundertest.h"
#include "localhttpserver.h"
#include "requestsignature.h"
#include "rowname.h"
#include "tokenpayment.h"

#include "mockfactory.h"
#include "restclient.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using clickpass::Interface;

const QByteArray secretKey = "s3cr3t-key";

// One request as it must reach the service.
struct ExpectedRequest {
    const char *method;
    const char *target;              // as sent, percent-encoded
    bool signedJson;                 // JSON headers and the merchant's Auth; else none of them
    // An empty QJsonObject is not the same as none: the first is compared as JSON, the second
    // demands zero bytes.
    std::optional<QJsonObject> body; // none: an empty body
};

// Auth has three parts split by colons. The digest in the middle is computed again from the third
// part and the secret key, so no fixed value is needed. The count is asserted first because the
// indexing below relies on it.
void expectSignature(const std::string &auth) {
    const QStringList parts = QString::fromStdString(auth).split(QLatin1Char(':'));
    ASSERT_EQ(parts.size(), 3) << auth;
    EXPECT_EQ(parts[0], QStringLiteral("merchant-5"));
    EXPECT_EQ(parts[1], QString::fromLatin1(signatureDigest(parts[2].toLatin1(), secretKey)));
}

void expectRequest(const SeenRequest &arrived, const ExpectedRequest &expected) {
    SCOPED_TRACE(std::string(expected.method) + " " + expected.target);
    EXPECT_EQ(arrived.method, expected.method);
    EXPECT_EQ(arrived.target, expected.target);
    if (expected.signedJson) {
        EXPECT_EQ(arrived.header("Accept"), "application/json");
        // rfind with position 0 is a starts-with test, so a charset after the type is allowed.
        EXPECT_EQ(arrived.header("Content-Type").rfind("application/json", 0), 0u);
        expectSignature(arrived.header("Auth"));
    } else {
        EXPECT_FALSE(arrived.hasHeader("Auth"));
        EXPECT_TRUE(arrived.header("Content-Type").empty());
        EXPECT_NE(arrived.header("Accept"), "application/json");
    }
    if (expected.body)
        EXPECT_EQ(arrived.json(), *expected.body) << arrived.body;
    else
        EXPECT_TRUE(arrived.body.empty()) << arrived.body;
}

TEST(Integration, RealRestClientPutsEveryRequestOnTheWire) {
    // Every request is answered with a payment id.
    LocalHttpServer service;
    ASSERT_GT(service.port, 0);
    service.respondWith(200, R"({"error_code":0,"payment_id":"8001","otp":"246810"})");
    // The creator is static and outlives a test, so it is set here rather than left to whatever
    // ran before.
    MockFactory<RestClient>::creator = &MockFactory<RestClient>::defaultCreator;

    ClientUnderTest client(Interface::ConfirmModeOn,
                           QStringLiteral("http://127.0.0.1:%1/v2/merchant").arg(service.port));
    client.timeout = 5;
    ASSERT_EQ(client.secretKey, QString::fromLatin1(secretKey));

    // The sum is in hundredths: 12345 arrives as the amount 123.45.
    PaymentProcessingRequest request =
        tokenPayment(12345, QStringLiteral("880011223344"), QStringLiteral("K-01"));
    const Interface::RequestResult paid = client.payment(request);
    EXPECT_TRUE(paid.success) << paid.message.ru().toStdString();
    EXPECT_EQ(paid.paymentId, QStringLiteral("8001"));

    // Sent as they are, these characters would change the path: / adds a segment, ? starts a
    // query, # a fragment, and %2F could be read as a slash. Encoded, the id arrives as
    // a%2Fb%3Fc%23d%252F, where the percent sign itself has become %25.
    request.rrn = QStringLiteral("a/b?c#d%2F");
    EXPECT_TRUE(client.cancel(request).success);
    EXPECT_TRUE(client.sendOfdData(QStringLiteral("8001"), QStringLiteral("t=1&s=123.45")));
    EXPECT_EQ(client.getToken(), QStringLiteral("246810"));

    // This address ends in a slash and the first one does not; both must give exactly one slash
    // before click_pass.
    ClientUnderTest switchingOff(Interface::ConfirmModeOff,
                                 QStringLiteral("http://127.0.0.1:%1/").arg(service.port));
    switchingOff.timeout = 5;
    EXPECT_TRUE(switchingOff.switchConfirmMode().success);

    // Order counts. The PUT comes first although no call above asks for it: payment switches
    // confirmation on before it sends the sale, and the later calls do not repeat it.
    const std::vector<ExpectedRequest> expected{
        {"PUT", "/v2/merchant/click_pass/confirmation/77", true, QJsonObject()},
        {"POST", "/v2/merchant/click_pass/payment", true,
         QJsonObject{{"service_id", "77"},
                     {"otp_data", "880011223344"},
                     {"amount", "123.45"},
                     {"cashbox_code", "K-01"}}},
        {"POST", "/v2/merchant/click_pass/confirm", true,
         QJsonObject{{"service_id", "77"}, {"payment_id", "8001"}}},
        {"DELETE", "/v2/merchant/payment/reversal/77/a%2Fb%3Fc%23d%252F", true, std::nullopt},
        // Here the ids are numbers.
        {"POST", "/v2/merchant/payment/ofd_data/submit_qrcode", true,
         QJsonObject{{"service_id", 77}, {"payment_id", 8001}, {"qrcode", "t=1&s=123.45"}}},
        // The token request is the one without the merchant's headers.
        {"GET", "/v2/merchant", false, std::nullopt},
        {"DELETE", "/click_pass/confirmation/77", true, std::nullopt},
    };
    const std::vector<SeenRequest> arrived = service.requests();
    ASSERT_EQ(arrived.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index)
        expectRequest(arrived[index], expected[index]);
}

struct MerchantIdCase {
    const char *name;
    const char *merchantUserId;
};

void PrintTo(const MerchantIdCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class ControlInMerchantId : public ::testing::TestWithParam<MerchantIdCase> {};

// The merchant id goes into the "Auth" header as it is written in the settings:
// a control character in it must not reach the wire, nor whatever logs headers.
TEST_P(ControlInMerchantId, RefusesTheRequestAndSendsNothing) {
    LocalHttpServer service;
    ASSERT_GT(service.port, 0);
    service.respondWith(200, R"({"error_code":0,"payment_id":"8001"})");
    MockFactory<RestClient>::creator = &MockFactory<RestClient>::defaultCreator;
    ClientUnderTest client(Interface::ConfirmModeOn,
                           QStringLiteral("http://127.0.0.1:%1/v2/merchant/").arg(service.port));
    client.timeout = 5;
    client.merchantUserId = QString::fromUtf8(GetParam().merchantUserId);

    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("8001");
    const Interface::RequestResult result = client.cancel(request);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.id(), QStringLiteral("restClientInvalidHeader"));
    EXPECT_TRUE(service.requests().empty());
}

// A carriage return could begin a header line of its own. Tab is refused too, though HTTP allows
// it inside a header value, and the last two rows are line breaks outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    Characters, ControlInMerchantId,
    ::testing::Values(MerchantIdCase{"carriageReturn", "m-5\rX-Injected: 1"},
                      MerchantIdCase{"verticalTab", "m-5\v1"}, MerchantIdCase{"formFeed", "m-5\f1"},
                      MerchantIdCase{"escape", "m-5\x1b[8m"}, MerchantIdCase{"delete", "m-5\x7f"},
                      MerchantIdCase{"tab", "m-5\t1"}, MerchantIdCase{"nextLine", "m-5\u0085"},
                      MerchantIdCase{"lineSeparator", "m-5\u2028"}),
    RowName());

} // namespace
