/*
 * Loads the plugin and drives it through the host's interface against a loopback HTTP service with
 * prepared replies, then checks the answers, the requests that arrived and the log. Settings are
 * written before processing() is called, since the object reads them when it is constructed. The
 * first test takes one payment through its fiscal data and cancellation; the second points the
 * plugin at an address where nothing answers.
 */
#include "abstractpaymentprocessing.h"
#include "clickpassversion.h"
#include "loopbackservice.h"
#include "pluginfixture.h"
#include "qtprinters.h"
#include "requestsignature.h"
#include "servicereplies.h"
#include "tokenpayment.h"

#include <QDateTime>
#include <QJsonValue>

namespace {

using namespace tests::doubles;

// Holds characters that an INI reader may treat specially. The same bytes go into the settings
// file and into the expected digest, so a key cut short or altered while being read fails the
// signature check.
const char *const secretKey = "s3cr;et=key,\\\"x";

class EndToEnd : public PluginFixture {
protected:
    void SetUp() override {
        // The port becomes part of the URL below, so a service that is not listening must end the
        // test here.
        ASSERT_GT(service.port(), 0);
        PluginFixture::SetUp();
        writeSettings(QByteArray("[Main]\n") +
                      "url=http://127.0.0.1:" + QByteArray::number(service.port()) + "/\n" +
                      "timeout=5\n" + "secretKey=" + secretKey + "\n" + "merchantUserId=4242\n" +
                      "serviceId=77\n" + "confirmMode=true\n" + "paymentProvider=64\n");
        // The replies are in place before the plugin is created. The id 1234567 runs through them,
        // and the reversal path holds it too, so a wrong id from the plugin meets no prepared
        // reply.
        service.reply("PUT", "/click_pass/confirmation/77", accepted("Confirmation enabled"));
        service.reply("POST", "/click_pass/payment",
                      paid("1234567", "private", "860006******1234", "998901234567"));
        service.reply("POST", "/click_pass/confirm", paid("1234567"));
        service.reply("POST", "/payment/ofd_data/submit_qrcode", accepted());
        service.reply("DELETE", "/payment/reversal/77/1234567", paid("1234567"));
    }

    // Null when the plugin gives no instance or the instance lacks the interface; the tests assert
    // on it before use.
    AbstractPaymentProcessing *processing() {
        return qobject_cast<AbstractPaymentProcessing *>(loader.instance());
    }

    LoopbackService service;
};

// "merchant:sha1(timestamp + secret):timestamp", made at about the present time.
void expectSignedRequest(const SeenRequest &request, qint64 startedAt) {
    const QStringList parts = QString::fromStdString(request.header("Auth")).split(':');
    // ASSERT leaves only this helper, not the test that called it, but it does protect the
    // indexing below.
    ASSERT_EQ(parts.size(), 3) << request.path;
    EXPECT_EQ(parts[0], "4242");
    const qint64 timestamp = parts[2].toLongLong();
    // Whole seconds with both ends included, so a request signed in the same second as the start
    // still passes.
    EXPECT_GE(timestamp, startedAt);
    EXPECT_LE(timestamp, QDateTime::currentSecsSinceEpoch());
    // Recomputed from the timestamp text exactly as it was sent, which ties the digest to that
    // header.
    EXPECT_EQ(parts[1], QString::fromLatin1(signatureDigest(parts[2].toLatin1(), secretKey)));
    EXPECT_TRUE(request.hasHeader("Accept"));
    EXPECT_TRUE(request.hasHeader("Content-Type"));
}

TEST_F(EndToEnd, PaymentFiscalDataAndCancelReachTheService) {
    // Taken before the plugin object is made, so it is no later than the timestamp of the first
    // request.
    const qint64 startedAt = QDateTime::currentSecsSinceEpoch();
    AbstractPaymentProcessing *host = processing();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->isPaymentEnable(PaymentProcessingRequest::Type(1)));

    // The sum is in hundredths: 12345 goes out as the amount "123.45".
    PaymentProcessingRequest request = tokenPayment(12345, "otp-9f8e7d", "K1");
    request.valutCode = 860;
    const PaymentProcessingAnswer paid = host->payment(request);
    ASSERT_TRUE(paid.isSuccess()) << paid.getMessage().ru().toStdString();
    EXPECT_EQ(paid.getRRN(), "1234567");
    EXPECT_EQ(paid.getCardNumber(), "860006******1234");
    EXPECT_EQ(paid.getCardType(), "private");
    EXPECT_EQ(paid.getTerminalId(), "77");
    EXPECT_EQ(paid.getPaymentMethod(), EPaymentMethod(2));
    const QMap<QString, QVariant> info = paid.getAdditionalInfo();
    // The phone is held as a QJsonValue inside the QVariant, so it is unwrapped as one before
    // comparing.
    EXPECT_EQ(info.value("phone").value<QJsonValue>(), QJsonValue("998901234567"));
    EXPECT_EQ(info.value("rrn").toString(), "1234567");
    EXPECT_EQ(info.value("valutCode").toInt(), 860);
    EXPECT_EQ(info.value("paymentProvider").toInt(), 64);

    // The RRN from the payment's answer links the receipt to it: rrn is sent on as payment_id and
    // qr as qrcode.
    const QVariantMap receipt{
        {"messagetype", "sendofddata"},
        {"payload", QVariantMap{{"rrn", paid.getRRN()},
                                {"fiscalData", QVariantMap{{"qr", "t=20240101T1200&s=123.45"}}}}}};
    EXPECT_TRUE(host->sendEnqueuedMessage(receipt));

    PaymentProcessingRequest reversal;
    reversal.type = PaymentProcessingRequest::Type(1);
    reversal.sum = 12345;
    // The RRN ends up in the path of the DELETE request, whose body is empty.
    reversal.rrn = paid.getRRN();
    reversal.valutCode = 860;
    const PaymentProcessingAnswer cancelled = host->cancel(reversal);
    EXPECT_TRUE(cancelled.isSuccess()) << cancelled.getMessage().ru().toStdString();
    EXPECT_EQ(cancelled.getAdditionalInfo().value("rrn").toString(), "1234567");

    const std::vector<SeenRequest> sent = service.received();
    // Three host calls give five requests, because confirmMode=true adds the PUT that switches the
    // mode and the confirm after the payment. The assertion also keeps the indexing below within
    // bounds.
    ASSERT_EQ(sent.size(), 5u);
    const std::pair<std::string, std::string> expectedOrder[] = {
        {"PUT", "/click_pass/confirmation/77"},
        {"POST", "/click_pass/payment"},
        {"POST", "/click_pass/confirm"},
        {"POST", "/payment/ofd_data/submit_qrcode"},
        {"DELETE", "/payment/reversal/77/1234567"},
    };
    for (std::size_t index = 0; index < sent.size(); ++index) {
        EXPECT_EQ(sent[index].method, expectedOrder[index].first) << index;
        EXPECT_EQ(sent[index].path, expectedOrder[index].second) << index;
        expectSignedRequest(sent[index], startedAt);
    }

    EXPECT_EQ(sent[1].json(), QJsonObject({{"service_id", "77"},
                                           {"otp_data", "otp-9f8e7d"},
                                           {"amount", "123.45"},
                                           {"cashbox_code", "K1"}}));
    EXPECT_EQ(sent[2].json(), QJsonObject({{"service_id", "77"}, {"payment_id", "1234567"}}));
    // The ids are numbers here but strings in the payment and confirm bodies. QJsonObject
    // comparison tells 77 from "77", so a change of type fails the test.
    EXPECT_EQ(sent[3].json(), QJsonObject({{"service_id", 77},
                                           {"payment_id", 1234567},
                                           {"qrcode", "t=20240101T1200&s=123.45"}}));
    EXPECT_TRUE(sent[4].body.empty());

    EXPECT_EQ(
        capture.messages("clickpassprocessing"),
        QStringList({"Плагин Click Pass, версия " CLICKPASS_BUILD_VERSION, "Оплата на сумму 123.45",
                     "Отправка сообщения из очереди", "Отмена операции: 1234567"}));
    // Neither the secret, the signature nor the customer's token is ever logged.
    for (const QString &line : capture.messages()) {
        EXPECT_FALSE(line.contains(secretKey)) << line.toStdString();
        EXPECT_FALSE(line.contains("otp-9f8e7d")) << line.toStdString();
        for (const auto &request : sent)
            EXPECT_FALSE(line.contains(QString::fromStdString(request.header("Auth"))))
                << line.toStdString();
    }
}

TEST_F(EndToEnd, UnreachableServiceFailsThePaymentWithoutAnException) {
    // Replaces the settings from SetUp() before the plugin object exists to read them. The service
    // of the fixture keeps running, and its empty request list at the end shows that the old URL
    // was not used.
    writeSettings("[Main]\nurl=http://127.0.0.1:1/\ntimeout=2\nserviceId=77\n");
    AbstractPaymentProcessing *host = processing();
    ASSERT_NE(host, nullptr);
    const PaymentProcessingAnswer answer = host->payment(tokenPayment(100, "otp-1"));
    EXPECT_FALSE(answer.isSuccess());
    EXPECT_FALSE(answer.getMessage().isEmpty());
    EXPECT_TRUE(answer.getRRN().isEmpty());
    // Comes from the serviceId setting, so it is filled in even though no reply arrived.
    EXPECT_EQ(answer.getTerminalId(), "77");
    EXPECT_TRUE(service.received().empty());
}

} // namespace
