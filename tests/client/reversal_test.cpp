/*
 * Checks how the client reverses a payment with cancel and delivers fiscal data with sendOfdData,
 * including what both log on failure. Each test scripts one outcome, makes one call and compares
 * the result or the captured lines. The failure rows run through both calls, so the two must word
 * their warnings on the same pattern: the payment id, then the reason.
 */
#include "clientundertest.h"
#include "expectedresult.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"

#include "paymentprocessingrequest.h"

#include <gtest/gtest.h>

namespace {

using namespace tests::doubles;

using clickpass::Interface;

// Members are built in this order and destroyed in reverse, so the scripted service and the log
// capture exist for the client's whole life.
class Reversal : public ::testing::Test {
protected:
    ScriptedRestClient service;
    LogCapture capture;
    ClientUnderTest client;
};

TEST_F(Reversal, DeletesThePaymentAndPassesTheResultOnWhole) {
    PaymentProcessingRequest request;
    // The rrn carries the payment id and becomes the last path segment, after the service id:
    // 77/451.
    request.rrn = QStringLiteral("451");
    const QJsonObject reply = paid(QStringLiteral("451"), QStringLiteral("card-a"));
    service.reply(reply);

    const Interface::RequestResult result = client.cancel(request);

    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].verb, QStringLiteral("DELETE"));
    EXPECT_EQ(service.sent[0].url.toEncoded(), "http://127.0.0.1:9/api/payment/reversal/77/451");
    EXPECT_FALSE(service.sent[0].bodyGiven);
    EXPECT_EQ(service.sent[0].headers.size(), 3);
    // The reply's id, card type and full data all reach the caller, as they do for a payment.
    EXPECT_EQ(result, expectedResult(true, 0, tr::Tr(), reply, QStringLiteral("451")));
    EXPECT_EQ(result.cardType, QStringLiteral("card-a"));
    // A successful reversal writes no line under this logger; the failures below do.
    EXPECT_TRUE(capture.lines("clickpass").empty());
}

TEST_F(Reversal, RefusalComesBackAsSent) {
    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("451");
    service.reply(refused(-404, QStringLiteral("Не найден")));
    const Interface::RequestResult result = client.cancel(request);
    EXPECT_EQ(result,
              expectedResult(false, -404,
                             tr::Tr(QStringLiteral("undefined"), QStringLiteral("Не найден")),
                             refused(-404, QStringLiteral("Не найден"))));
    // No switch came before the reversal either: cancel works while the mode is unset.
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeNotSet)
        << "a reversal leaves the mode alone";
}

struct FailureCase {
    const char *name;
    bool transport; // else the reply body below
    const char *reply;
    // These lines come first in the expected log and are empty where the transport writes nothing.
    LogLines serviceLines; // written by the transport before the warning
    // Fills %1 in the warning, so it must be the bare message without the prefix used in
    // serviceLines.
    const char *reason;
};

class FailedRequest : public Reversal, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Has to run before the client call, which takes its outcome from what is scripted here.
    void script() {
        if (GetParam().transport)
            service.failTransport(
                7, tr::Tr(QStringLiteral("restNoConnection"), QStringLiteral("Нет связи")));
        else
            service.replyRaw(GetParam().reply);
    }
    LogLines expectedLines(const QString &warning) const {
        // A copy, because the parameter is const and the warning still has to be appended after
        // its lines.
        LogLines lines = GetParam().serviceLines;
        lines.emplace_back(Log4Qt::Level::WARN_INT,
                           warning.arg(QString::fromUtf8(GetParam().reason)));
        return lines;
    }
};

// One warning says which payment and why; the transport's own lines stay as they are.
TEST_P(FailedRequest, ReversalWarnsWhichPaymentAndWhy) {
    script();
    PaymentProcessingRequest request;
    request.rrn = QStringLiteral("451");
    EXPECT_FALSE(client.cancel(request).success);
    EXPECT_EQ(capture.lines("clickpass"),
              expectedLines(QStringLiteral("Отмена платежа 451 не выполнена: %1")));
}

TEST_P(FailedRequest, FiscalDataWarnsWhichPaymentAndWhy) {
    script();
    // The call returns just a bool, so the reason for a failure can be read only in the log.
    EXPECT_FALSE(client.sendOfdData(QStringLiteral("451"), QStringLiteral("qr")));
    EXPECT_EQ(capture.lines("clickpass"),
              expectedLines(QStringLiteral("Фискальные данные платежа 451 не доставлены: %1")));
}

// In the emptyReply row the error line ends with "(нет данных)" but the warning's reason does not;
// in the errorReply row the error line has a prefix and the reason is the bare "нет". The two
// texts are therefore given separately.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedRequest,
    ::testing::Values(FailureCase{"transport", true, "", {}, "Нет связи"},
                      FailureCase{"emptyReply",
                                  false,
                                  "",
                                  {{Log4Qt::Level::ERROR_INT,
                                    QStringLiteral("Некорректный ответ от сервера (нет данных)")}},
                                  "Некорректный ответ от сервера"},
                      FailureCase{"errorReply",
                                  false,
                                  R"({"error_code":-1,"error_note":"нет"})",
                                  {{Log4Qt::Level::ERROR_INT,
                                    QStringLiteral("Сервер вернул сообщение об ошибке: нет")}},
                                  "нет"}),
    RowName());

} // namespace
