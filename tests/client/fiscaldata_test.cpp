/*
 * Checks sendOfdData over a scripted REST client: the request it builds, the payment ids it
 * refuses to send, and the bool it makes of the reply. A test scripts a reply where a request is
 * expected, calls the method, then reads the recorded requests and the captured log. Ids travel as
 * JSON numbers, so a payment id has to fit a double exactly, while the QR text goes unchanged.
 */
#include "clientundertest.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"

#include <gtest/gtest.h>

namespace {

using namespace tests::doubles;

class FiscalData : public ::testing::Test {
protected:
    ScriptedRestClient service;
    LogCapture capture;
    ClientUnderTest client;
};

struct OfdCase {
    const char *name;
    const char *serviceId;
    const char *paymentId;
    const char *qrCode;
    // The numbers the body must carry, kept apart from the texts above because a service id that
    // does not convert is sent as 0.
    qint64 sentServiceId;
    qint64 sentPaymentId;
};

class OfdData : public FiscalData, public ::testing::WithParamInterface<OfdCase> {};

TEST_P(OfdData, SendsIdsAsNumbersAndTheQrAsText) {
    const OfdCase &c = GetParam();
    // Set after construction, so the client has to read the service id at the time of the call.
    client.serviceId = QString::fromUtf8(c.serviceId);
    service.reply(accepted());

    EXPECT_TRUE(client.sendOfdData(QString::fromUtf8(c.paymentId), QString::fromUtf8(c.qrCode)));

    ASSERT_EQ(service.sent.size(), 1u);
    const SentRequest &sent = service.sent[0];
    EXPECT_EQ(sent.verb, QStringLiteral("POST"));
    EXPECT_EQ(sent.url.toEncoded(), "http://127.0.0.1:9/api/payment/ofd_data/submit_qrcode");
    const QJsonObject body = sent.body.object();
    EXPECT_EQ(body.size(), 3);
    // The types are checked first, since an id sent as a string would convert to the same number
    // below.
    ASSERT_TRUE(body.value(QStringLiteral("service_id")).isDouble());
    ASSERT_TRUE(body.value(QStringLiteral("payment_id")).isDouble());
    ASSERT_TRUE(body.value(QStringLiteral("qrcode")).isString());
    EXPECT_EQ(body.value(QStringLiteral("service_id")).toVariant().toLongLong(), c.sentServiceId);
    EXPECT_EQ(body.value(QStringLiteral("payment_id")).toVariant().toLongLong(), c.sentPaymentId);
    EXPECT_EQ(body.value(QStringLiteral("qrcode")).toString(), QString::fromUtf8(c.qrCode));
}

// 4710103925 is past 32 bits, so the payment id needs a 64-bit conversion. 99999999999 does not
// fit an int, so as a service id it becomes 0, like "x77". 9007199254740991 is 2^53 - 1, the
// largest payment id accepted.
INSTANTIATE_TEST_SUITE_P(
    Bodies, OfdData,
    ::testing::Values(OfdCase{"receiptQr", "77", "451", "t=20240101T1200&s=123.45", 77, 451},
                      OfdCase{"emptyQr", "77", "4710103925", "", 77, 4710103925LL},
                      OfdCase{"lettersInServiceId", "x77", "451", "qr", 0, 451},
                      OfdCase{"serviceIdPastInt", "99999999999", "451", "qr", 0, 451},
                      OfdCase{"largestCarriedId", "77", "9007199254740991", "qr", 77,
                              9007199254740991LL}),
    RowName());

struct UncarriedIdCase {
    const char *name;
    const char *paymentId;
};

class OfdUncarriedId : public FiscalData, public ::testing::WithParamInterface<UncarriedIdCase> {};

// A double would carry these as another number (or as 0): the fiscal data
// would go to another payment, so nothing is sent.
TEST_P(OfdUncarriedId, IsNotSentAndNamedInTheLog) {
    const QString paymentId = QString::fromUtf8(GetParam().paymentId);
    EXPECT_FALSE(client.sendOfdData(paymentId, QStringLiteral("qr")));
    EXPECT_TRUE(service.sent.empty());
    // The whole log is compared: exactly one error, with the id as it was given, even when it is
    // empty.
    EXPECT_EQ(capture.lines("clickpass"),
              LogLines({{Log4Qt::Level::ERROR_INT,
                         QStringLiteral("Фискальные данные платежа %1 не отправлены: номер "
                                        "платежа не передаётся точно")
                             .arg(paymentId)}}));
}

// 2^53 fits a double, but 2^53 + 1 rounds to the same value, so the limit lies one below.
// 42777777777777742 would arrive as 42777777777777744, since doubles of that size are 8 apart. The
// last three do not convert to a 64-bit number at all.
INSTANTIATE_TEST_SUITE_P(
    Ids, OfdUncarriedId,
    ::testing::Values(UncarriedIdCase{"twoToThe53", "9007199254740992"},
                      UncarriedIdCase{"roundedByADouble", "42777777777777742"},
                      UncarriedIdCase{"negativePast53Bits", "-9007199254740992"},
                      UncarriedIdCase{"largest64Bit", "9223372036854775807"},
                      UncarriedIdCase{"past64Bits", "99999999999999999999"},
                      UncarriedIdCase{"letters", "45a1"}, UncarriedIdCase{"empty", ""}),
    RowName());

struct OfdReplyCase {
    const char *name;
    const char *reply;
};

class OfdOutcome : public FiscalData, public ::testing::WithParamInterface<OfdReplyCase> {};

TEST_P(OfdOutcome, FailureIsOnlyFalse) {
    service.replyRaw(GetParam().reply);
    EXPECT_FALSE(client.sendOfdData(QStringLiteral("451"), QStringLiteral("qr")));
    // One request means the call went out and was not repeated after the failure.
    EXPECT_EQ(service.sent.size(), 1u);
}

// An empty body, an object without an error code and an explicit refusal all count as not
// delivered.
INSTANTIATE_TEST_SUITE_P(
    Replies, OfdOutcome,
    ::testing::Values(OfdReplyCase{"empty", ""}, OfdReplyCase{"emptyObject", "{}"},
                      OfdReplyCase{"errorReply", R"({"error_code":-1,"error_note":"нет"})"}),
    RowName());

TEST_F(FiscalData, DeliveredLogsNothing) {
    service.reply(accepted());
    EXPECT_TRUE(client.sendOfdData(QStringLiteral("451"), QStringLiteral("qr")));
    EXPECT_TRUE(capture.lines("clickpass").empty());
}

} // namespace
