#include "localhttpserver.h"
#include "probeclient.h"

#include "mockfactory.h"
#include "paymentprocessingrequest.h"
#include "restclient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clickpass::Interface;

QJsonObject bodyOf(const SeenRequest &arrived) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(arrived.body)).object();
}

void expectSigned(const SeenRequest &arrived) {
    EXPECT_EQ(arrived.header("Accept"), "application/json") << arrived.target;
    EXPECT_EQ(arrived.header("Content-Type").rfind("application/json", 0), 0u) << arrived.target;
    EXPECT_EQ(arrived.header("Auth").rfind("merchant-5:", 0), 0u) << arrived.target;
}

TEST(Integration, RealRestClientPutsEveryRequestOnTheWire) {
    // Every request is answered with a payment id.
    LocalHttpServer service;
    ASSERT_GT(service.port, 0);
    service.respondWith(200, R"({"error_code":0,"payment_id":"8001","otp":"246810"})");
    MockFactory<RestClient>::creator = &MockFactory<RestClient>::defaultCreator;

    ProbeClient client(Interface::ConfirmModeOn,
                       QStringLiteral("http://127.0.0.1:%1/v2/merchant").arg(service.port));
    client.timeout = 5;

    PaymentProcessingRequest request;
    request.sum = 12345;
    request.scanData = QStringLiteral("880011223344");
    request.cashboxCode = QStringLiteral("K-01");
    const Interface::RequestResult paid = client.payment(request);
    EXPECT_TRUE(paid.success) << paid.message.ru().toStdString();
    EXPECT_EQ(paid.paymentId, QStringLiteral("8001"));

    request.rrn = QStringLiteral("a/b?c#d%2F");
    EXPECT_TRUE(client.cancel(request).success);
    EXPECT_TRUE(client.sendOfdData(QStringLiteral("8001"), QStringLiteral("t=1&s=123.45")));
    EXPECT_EQ(client.getToken(), QStringLiteral("246810"));

    ProbeClient switchingOff(Interface::ConfirmModeOff,
                             QStringLiteral("http://127.0.0.1:%1/").arg(service.port));
    switchingOff.timeout = 5;
    EXPECT_TRUE(switchingOff.switchConfirmMode().success);

    const std::vector<SeenRequest> arrived = service.requests();
    ASSERT_EQ(arrived.size(), 7u);

    EXPECT_EQ(arrived[0].method, "PUT");
    EXPECT_EQ(arrived[0].target, "/v2/merchant/click_pass/confirmation/77");
    expectSigned(arrived[0]);
    EXPECT_TRUE(bodyOf(arrived[0]).isEmpty());

    EXPECT_EQ(arrived[1].method, "POST");
    EXPECT_EQ(arrived[1].target, "/v2/merchant/click_pass/payment");
    expectSigned(arrived[1]);
    const QJsonObject payment = bodyOf(arrived[1]);
    EXPECT_EQ(payment.size(), 4);
    EXPECT_TRUE(payment.value(QStringLiteral("service_id")).isString());
    EXPECT_TRUE(payment.value(QStringLiteral("otp_data")).isString());
    EXPECT_EQ(payment.value(QStringLiteral("amount")), QJsonValue(QStringLiteral("123.45")));
    EXPECT_TRUE(payment.value(QStringLiteral("cashbox_code")).isString());

    EXPECT_EQ(arrived[2].method, "POST");
    EXPECT_EQ(arrived[2].target, "/v2/merchant/click_pass/confirm");
    expectSigned(arrived[2]);
    const QJsonObject confirmation = bodyOf(arrived[2]);
    EXPECT_EQ(confirmation.value(QStringLiteral("service_id")), QJsonValue(QStringLiteral("77")));
    EXPECT_EQ(confirmation.value(QStringLiteral("payment_id")), QJsonValue(QStringLiteral("8001")));

    EXPECT_EQ(arrived[3].method, "DELETE");
    EXPECT_EQ(arrived[3].target, "/v2/merchant/payment/reversal/77/a%2Fb%3Fc%23d%252F");
    expectSigned(arrived[3]);
    EXPECT_TRUE(arrived[3].body.empty());

    EXPECT_EQ(arrived[4].method, "POST");
    EXPECT_EQ(arrived[4].target, "/v2/merchant/payment/ofd_data/submit_qrcode");
    expectSigned(arrived[4]);
    const QJsonObject ofd = bodyOf(arrived[4]);
    EXPECT_TRUE(ofd.value(QStringLiteral("service_id")).isDouble());
    EXPECT_EQ(ofd.value(QStringLiteral("service_id")).toInt(), 77);
    EXPECT_TRUE(ofd.value(QStringLiteral("payment_id")).isDouble());
    EXPECT_EQ(ofd.value(QStringLiteral("payment_id")).toInt(), 8001);
    EXPECT_EQ(ofd.value(QStringLiteral("qrcode")), QJsonValue(QStringLiteral("t=1&s=123.45")));

    EXPECT_EQ(arrived[5].target, "/v2/merchant");
    EXPECT_FALSE(arrived[5].hasHeader("Auth"));
    EXPECT_TRUE(arrived[5].header("Content-Type").empty());
    EXPECT_NE(arrived[5].header("Accept"), "application/json");
    EXPECT_TRUE(arrived[5].body.empty());

    EXPECT_EQ(arrived[6].method, "DELETE");
    EXPECT_EQ(arrived[6].target, "/click_pass/confirmation/77");
    expectSigned(arrived[6]);
    EXPECT_TRUE(arrived[6].body.empty());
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
    ProbeClient client(1, QStringLiteral("http://127.0.0.1:%1/v2/merchant/").arg(service.port));
    client.timeout = 5;
    client.merchantUserId = QString::fromUtf8(GetParam().merchantUserId);

    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("8001");
    const Interface::RequestResult result = client.cancel(request);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.id(), QStringLiteral("restClientInvalidHeader"));
    EXPECT_TRUE(service.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ControlInMerchantId,
    ::testing::Values(MerchantIdCase{"carriageReturn", "m-5\rX-Injected: 1"},
                      MerchantIdCase{"verticalTab", "m-5\v1"}, MerchantIdCase{"formFeed", "m-5\f1"},
                      MerchantIdCase{"escape", "m-5\x1b[8m"}, MerchantIdCase{"delete", "m-5\x7f"},
                      MerchantIdCase{"tab", "m-5\t1"}, MerchantIdCase{"nextLine", "m-5\u0085"},
                      MerchantIdCase{"lineSeparator", "m-5\u2028"}),
    [](const ::testing::TestParamInfo<MerchantIdCase> &info) { return info.param.name; });

} // namespace
