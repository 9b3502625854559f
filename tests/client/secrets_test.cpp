/*
 * Runs the client through payments, reversals, fiscal data and token requests, then searches what
 * it logged and handed out for the secret key, the payment token and the authorisation values it
 * sent. The scripted replies are consumed in order, so each block depends on the mode and replies
 * left by the one before it. The search comes at the end, because the authorisation values are
 * only known from the recorded requests.
 */
#include "clientundertest.h"
#include "logcapture.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"
#include "tillsettings.h"
#include "tokenpayment.h"

#include "paymentprocessingrequest.h"

#include <gtest/gtest.h>

namespace {

using namespace tests::doubles;

using clickpass::Interface;

const QString secretKey = QStringLiteral("Sup3r-Secret-Key-9f2c");
const QString token = QStringLiteral("OTP-775533991");

// Runs every operation through its successes and failures on one client
// initialised from a settings file that others may read, keeping every text
// the client hands out.
class SecretsStayOut : public TillSettingsTest {
protected:
    void SetUp() override {
        // Goes first, because it checks the temporary root and names it in the environment before
        // the settings file is written below it.
        TillSettingsTest::SetUp();
        writeSettings("[Main]\nurl=http://127.0.0.1:9/api\nserviceId=77\nmerchantUserId=m-1\n"
                      "secretKey=" +
                          secretKey.toUtf8() + "\n",
                      0644);
    }

    void keep(const Interface::RequestResult &result) {
        handedOut << result.message.id() << result.message.ru();
    }

    QStringList handedOut;
};

TEST_F(SecretsStayOut, OfEveryLineAndMessage) {
    ScriptedRestClient service;
    LogCapture capture;
    ClientUnderTest client;
    client.init();
    // Proves that the key was really loaded; without this the search below could pass with no
    // secret in play.
    ASSERT_EQ(client.secretKey, secretKey);

    PaymentProcessingRequest request = tokenPayment(100, token, QStringLiteral("K-01"));
    const tr::Tr noLink(QStringLiteral("restNoConnection"), QStringLiteral("Нет связи"));
    const QJsonObject refusal = refused(-1, QStringLiteral("Отказ"));

    service.failTransport(7, noLink); // switch fails in transport
    keep(client.payment(request));
    service.reply(refusal); // switch refused
    keep(client.payment(request));
    // This reply answers the mode switch and the next one the payment. The switch then stays
    // applied, so later payments need no reply for it.
    service.reply(accepted());
    service.replyRaw("not json"); // payment without any answer
    keep(client.payment(request));
    service.reply(refusal); // payment refused without id
    keep(client.payment(request));
    service.failTransport(7, noLink);
    keep(client.payment(request));
    service.reply(paid(QStringLiteral("5")));
    service.reply(refusal); // confirmation refused
    keep(client.payment(request));
    service.reply(paid(QStringLiteral("5")));
    service.reply(accepted());
    keep(client.payment(request));

    request.rrn = QStringLiteral("5");
    service.reply(accepted());
    keep(client.cancel(request));
    service.reply(refusal);
    keep(client.cancel(request));
    service.failTransport(7, noLink);
    keep(client.cancel(request));
    request.rrn = QStringLiteral("..");
    keep(client.cancel(request));

    service.reply(accepted());
    client.sendOfdData(QStringLiteral("5"), QStringLiteral("qr"));
    service.replyRaw("");
    client.sendOfdData(QStringLiteral("5"), QStringLiteral("qr"));
    service.reply(issuedToken(QStringLiteral("123")));
    handedOut << client.getToken();
    service.failTransport(7, noLink);
    handedOut << client.getToken();

    ASSERT_FALSE(capture.events.empty());
    QStringList secrets{secretKey, token};
    for (const SentRequest &sent : service.sent) {
        const QString auth = sent.headers.value(QStringLiteral("Auth"));
        // Requests without the header, such as the token fetch, must be skipped: contains() finds
        // an empty string in every text.
        if (auth.isEmpty())
            continue;
        // The second of the colon-separated fields is searched for on its own too, as it could
        // leak without the rest of the header.
        secrets << auth << auth.section(QLatin1Char(':'), 1, 1);
    }
    // More than the two constants means that at least one header was collected.
    ASSERT_GT(secrets.size(), 2);
    for (const QString &secret : secrets) {
        for (const auto &event : capture.events)
            EXPECT_FALSE(event.message.contains(secret, Qt::CaseInsensitive))
                << event.message.toStdString();
        for (const QString &text : handedOut)
            EXPECT_FALSE(text.contains(secret, Qt::CaseInsensitive)) << text.toStdString();
    }
}

} // namespace
