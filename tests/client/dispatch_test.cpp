/*
 * Checks that payment, cancel and sendOfdData call switchConfirmMode, confirm and sendRequest
 * virtually, so that an override in a derived client takes effect. A test puts a result into the
 * recording client, calls one operation, then compares the recorded calls, the last body and the
 * returned result. The calls are compared as a whole list, so an extra, missing or reordered call
 * fails the test.
 */
#include "clientundertest.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "tokenpayment.h"

#include "paymentprocessingrequest.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using namespace tests::doubles;

using clickpass::Interface;

// Stands in for the operations the service operations call; each call is
// recorded, and sendRequest answers with `reply` instead of going out.
class RecordingClient : public ClientUnderTest {
public:
    RequestResult switchConfirmMode() override {
        calls << QStringLiteral("switchConfirmMode");
        return RequestResult();
    }
    RequestResult confirm(const QString &paymentId) const override {
        calls << QStringLiteral("confirm ") + paymentId;
        return RequestResult();
    }
    RequestResult sendRequest(Method method, const QString &path,
                              const QJsonObject &body) const override {
        // The method is logged as its enumerator's number, so the expected strings below (0 for
        // the payment, 2 for the reversal, 6 for the fiscal data) depend on the enum's values.
        calls << QStringLiteral("sendRequest %1 %2").arg(int(method)).arg(path);
        lastBody = body;
        return reply;
    }

    RequestResult reply;
    // Mutable because confirm and sendRequest are const and still have to record.
    mutable QStringList calls;
    mutable QJsonObject lastBody;
};

// Fills the id, card type and data on failure too, so a result that an operation rebuilt instead
// of passing on would differ.
Interface::RequestResult substituteResult(bool success) {
    Interface::RequestResult result;
    result.success = success;
    result.code = success ? 0 : -7;
    result.message = tr::Tr(QStringLiteral("test"), QStringLiteral("подмена"));
    result.paymentId = QStringLiteral("9001");
    result.cardType = QStringLiteral("card-s");
    result.data = QJsonObject{{QStringLiteral("payment_id"), QStringLiteral("9001")}};
    return result;
}

// The real transport stays unused: anything that reached it would show here.
class VirtualDispatch : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(service.sent.empty()); }

    ScriptedRestClient service;
    RecordingClient client;
};

TEST_F(VirtualDispatch, PaymentSwitchesSendsAndConfirmsThroughTheObject) {
    client.reply = substituteResult(true);
    const PaymentProcessingRequest request = tokenPayment(0, QStringLiteral("880011223344"));

    const Interface::RequestResult result = client.payment(request);

    // The mode is switched before the request leaves, and confirm gets the id from the reply,
    // 9001. The confirm override returns a default result, yet the caller must get the reply's
    // fields.
    EXPECT_EQ(client.calls, QStringList({"switchConfirmMode", "sendRequest 0 click_pass/payment",
                                         "confirm 9001"}));
    EXPECT_EQ(client.lastBody.value(QStringLiteral("otp_data")).toString(), request.scanData);
    EXPECT_EQ(result, substituteResult(true));
}

TEST_F(VirtualDispatch, CancelSendsThroughTheObject) {
    client.reply = substituteResult(false);
    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("451");

    const Interface::RequestResult result = client.cancel(request);

    // The rrn 451 ends the path; 77 is not set here and comes from the client's settings. A
    // reversal neither switches the mode nor confirms.
    EXPECT_EQ(client.calls, QStringList({"sendRequest 2 payment/reversal/77/451"}));
    EXPECT_EQ(result, substituteResult(false));
    // Checked apart because the result's operator== leaves the card type out.
    EXPECT_EQ(result.cardType, QStringLiteral("card-s"));
}

struct OfdDeliveryCase {
    const char *name;
    bool delivered;
};

class VirtualDispatchOfd : public VirtualDispatch,
                           public ::testing::WithParamInterface<OfdDeliveryCase> {};

TEST_P(VirtualDispatchOfd, FiscalDataSendsThroughTheObject) {
    const bool delivered = GetParam().delivered;
    client.reply = substituteResult(delivered);

    // The bool answer follows the reply's success flag, so both values are run.
    EXPECT_EQ(client.sendOfdData(QStringLiteral("451"), QStringLiteral("t=1&s=2")), delivered);

    EXPECT_EQ(client.calls, QStringList({"sendRequest 6 payment/ofd_data/submit_qrcode"}));
    EXPECT_EQ(client.lastBody.value(QStringLiteral("qrcode")).toString(), "t=1&s=2");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, VirtualDispatchOfd,
                         ::testing::Values(OfdDeliveryCase{"Refused", false},
                                           OfdDeliveryCase{"Delivered", true}),
                         RowName());

} // namespace
