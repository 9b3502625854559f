// What a payment with confirmation on ends as, by the answers of the payment
// and the confirmation: only a zero error code is success, and a confirmation
// without a readable answer is reversed at once.

#include "clientundertest.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"
#include "tokenpayment.h"
#include "unreadablecode.h"

#include "paymentprocessingrequest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tests::doubles;

using clickpass::Interface;
using Level = Log4Qt::Level;

// Has to match the id spelled out in the raw replies and in the expected reversal path. It
// consists of digits because the client neither confirms nor reverses a payment whose id is not a
// number.
const QString paymentId = QStringLiteral("6006");

PaymentProcessingRequest paymentRequest() {
    return tokenPayment(5000, QStringLiteral("880011223344"), QStringLiteral("K-01"));
}

QJsonObject paidWithCard(const QString &id = paymentId) {
    return paid(id, QStringLiteral("card-a"));
}

const QJsonObject acceptedWithNote = accepted(QStringLiteral("Успешно"));

// Looks for one line with exactly this level and this full text, at any position. A partial match
// or the same text at another level does not count.
bool logged(const LogCapture &capture, Level::Value level, const QString &text) {
    const LogLines lines = capture.lines("clickpass");
    return std::find(lines.begin(), lines.end(), LogLine(level, text)) != lines.end();
}

class ConfirmedPayment : public ::testing::Test {
protected:
    // Marks the confirm mode as already applied, so that payment starts with its own POST and the
    // expected trails need no request that switches the mode.
    ConfirmedPayment() { client.appliedConfirmMode = Interface::ConfirmModeOn; }

    ScriptedRestClient service;
    LogCapture capture;
    ClientUnderTest client{Interface::ConfirmModeOn};
};

// -- error_code ---------------------------------------------------------------

struct ErrorCodeCase {
    const char *name;
    const char *json; // the "error_code" member as it stands in the reply; empty: none
    int code;         // 0: success
};

// The limits are those of a 32-bit int: 2147483647 is still a code, one more is unreadable.
// 4294967296 matters most, since cutting it to 32 bits would give 0 and turn a refusal into
// success. Likewise 1.5 must not be truncated to 1. A number given as text counts only in its
// plain spelling, so "0" is zero but "00" is unreadable.
const ErrorCodeCase errorCodes[] = {
    {"absent", "", 0},
    {"null", "null", 0},
    {"zero", "0", 0},
    {"zeroText", R"("0")", 0},
    {"negative", "-5", -5},
    {"negativeText", R"("-5")", -5},
    {"positive", "5", 5},
    {"positiveText", R"("5")", 5},
    {"largestInt", "2147483647", 2147483647},
    {"twoToThe31", "2147483648", unreadableErrorCode},
    {"twoToThe32", "4294967296", unreadableErrorCode},
    {"minusTenBillion", "-1e10", unreadableErrorCode},
    {"huge", "1e300", unreadableErrorCode},
    {"fraction", "1.5", unreadableErrorCode},
    {"paddedZeroText", R"("00")", unreadableErrorCode},
    {"wordText", R"("error")", unreadableErrorCode},
    {"boolean", "true", unreadableErrorCode},
    {"array", "[]", unreadableErrorCode},
    {"object", "{}", unreadableErrorCode},
};

// Splices the value in as raw text, so odd spellings such as -1e10 reach the client unchanged. The
// row "zeroText" gives {"error_code":"0",...}, while "absent" drops both the key and its comma.
// The members must not be empty, or a comma would be left before the closing brace.
QByteArray withErrorCode(const ErrorCodeCase &c, const QByteArray &members) {
    const QByteArray code = *c.json ? QByteArray(R"("error_code":)") + c.json + "," : QByteArray();
    return "{" + code + members + "}";
}

enum class Carrier { PaymentReply, ConfirmationReply };

struct CodeInReply {
    ErrorCodeCase value;
    Carrier carrier;

    // The prefix keeps names unique, as each value runs once per carrier: "payment_zero" and
    // "confirmation_zero".
    std::string name() const {
        return std::string(carrier == Carrier::PaymentReply ? "payment_" : "confirmation_") +
               value.name;
    }
};

class ErrorCodeInReply : public ConfirmedPayment,
                         public ::testing::WithParamInterface<CodeInReply> {};

// A refused payment is never confirmed; a confirmation refused with a code
// that cannot be read is no settled word and is undone.
TEST_P(ErrorCodeInReply, OnlyZeroIsSuccess) {
    const ErrorCodeCase &c = GetParam().value;
    const bool onPayment = GetParam().carrier == Carrier::PaymentReply;
    const QByteArray refusal = R"("error_note":"Отказ сервиса")";
    // Grows together with the scripted answers, one entry for each request expected. Code 5 on the
    // payment leaves the payment alone in the trail, code 0 adds the confirmation, and an
    // unreadable code on the confirmation adds the reversal as well.
    QStringList expectedTrail{"POST click_pass/payment"};
    if (onPayment) {
        service.replyRaw(withErrorCode(c, refusal + R"(,"payment_id":"6006")"));
        if (c.code == 0) {
            service.reply(acceptedWithNote);
            expectedTrail << "POST click_pass/confirm";
        }
    } else {
        service.reply(paidWithCard());
        service.replyRaw(withErrorCode(c, refusal));
        expectedTrail << "POST click_pass/confirm";
        if (c.code == unreadableErrorCode) {
            service.reply(acceptedWithNote);
            expectedTrail << "DELETE payment/reversal/77/6006";
        }
    }
    const Interface::RequestResult result = client.payment(paymentRequest());

    EXPECT_EQ(result.success, c.code == 0);
    EXPECT_EQ(service.trail(base), expectedTrail);
    // The host keeps the id of a refused or undone payment too; a refused
    // confirmation is the confirmation's own result.
    const bool refusedConfirmation = !onPayment && c.code != 0 && c.code != unreadableErrorCode;
    // Code 5 on the confirmation gives an empty id. Code 5 on the payment, or 1.5 on the
    // confirmation, gives 6006.
    EXPECT_EQ(result.paymentId, refusedConfirmation ? QString() : paymentId);
    if (c.code == 0) {
        // The reply under test carries a refusal note even when its code is zero, so an empty
        // message shows that the code decides and the note is dropped on success.
        EXPECT_TRUE(result.message.isEmpty());
    } else {
        EXPECT_TRUE(logged(capture, Level::ERROR_INT,
                           QStringLiteral("Сервер вернул сообщение об ошибке: Отказ сервиса")));
    }
    // After a reversal the message speaks of the reversal, not of the service's note. An
    // unreadable code on the payment itself has nothing to undo, so it is reported like any other
    // refusal, with unreadableErrorCode as the code.
    if (!onPayment && c.code == unreadableErrorCode) {
        EXPECT_EQ(result.message.id(), QStringLiteral("requestUnconfirmedPaymentReversed"));
    } else if (c.code != 0) {
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message,
                  tr::Tr(QStringLiteral("undefined"), QStringLiteral("Отказ сервиса")));
    }
}

// Crosses the 19 values with both carriers, which gives 38 cases.
std::vector<CodeInReply> codesInReplies() {
    std::vector<CodeInReply> cases;
    for (const Carrier carrier : {Carrier::PaymentReply, Carrier::ConfirmationReply}) {
        for (const ErrorCodeCase &value : errorCodes)
            cases.push_back({value, carrier});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Values, ErrorCodeInReply, ::testing::ValuesIn(codesInReplies()),
                         RowName());

// -- a confirmation without a readable answer ---------------------------------

const tr::Tr timeoutText(QStringLiteral("restClientTimeout"),
                         QStringLiteral("Превышено время ожидания ответа сервера"));
const tr::Tr httpText(QStringLiteral("restClientHttpError"),
                      QStringLiteral("Сервер вернул ошибку HTTP 500"));

tr::Tr httpStatusText(int status) {
    return tr::Tr(QStringLiteral("restClientHttpError"),
                  QStringLiteral("Сервер вернул ошибку HTTP %1").arg(status));
}

// Delivered in a normal exchange, a negative code like this one would settle the confirmation as
// refused. The rows that use it deliver it under a failed exchange, where it settles nothing.
const QByteArray refusedConfirmation = R"({"error_code":-42,"error_note":"Срок истёк"})";

struct Answer {
    const char *name;
    std::function<void(ScriptedRestClient &)> script;
};

// Each row leaves the fate of the confirmation open: no answer, a body that cannot be used, or a
// failed exchange. An empty object counts as lost, although an object with only a note is accepted
// as success in the "absent" row above. A zero code inside an array is not read, and a zero code
// under HTTP 500 does not rescue the exchange.
const Answer lostConfirmations[] = {
    {"timeout", [](ScriptedRestClient &s) { s.failTransport(2, timeoutText); }},
    {"emptyReply", [](ScriptedRestClient &s) { s.replyRaw(""); }},
    {"notJson", [](ScriptedRestClient &s) { s.replyRaw("<html>502</html>"); }},
    {"emptyObject", [](ScriptedRestClient &s) { s.replyRaw("{}"); }},
    {"array", [](ScriptedRestClient &s) { s.replyRaw(R"([{"error_code":0}])"); }},
    {"http500Text",
     [](ScriptedRestClient &s) { s.failWithBody(4, httpText, "internal server error"); }},
    {"http500WithoutRefusal",
     [](ScriptedRestClient &s) { s.failWithBody(4, httpText, R"({"error_code":0})"); }},
    {"unusableCode",
     [](ScriptedRestClient &s) { s.replyRaw(R"({"error_code":"00","error_note":"Н"})"); }},
    // Under a failed exchange even a readable refusal may be a gateway's word.
    {"http500Refusal",
     [](ScriptedRestClient &s) { s.failWithBody(4, httpText, refusedConfirmation); }},
    {"http502GatewayJson",
     [](ScriptedRestClient &s) {
         s.failWithBody(4, httpStatusText(502),
                        R"({"error_code":-502,"error_note":"Bad gateway"})");
     }},
    {"http302Refusal",
     [](ScriptedRestClient &s) { s.failWithBody(4, httpStatusText(302), refusedConfirmation); }},
    // The host's REST client tells a failed exchange, not its HTTP status.
    {"http409Refusal",
     [](ScriptedRestClient &s) { s.failWithBody(4, httpStatusText(409), refusedConfirmation); }},
};

enum class ReversalEnd { Done, TransportFailure, Refused, HttpError };

struct ReversalAnswer {
    const char *name;
    ReversalEnd end;
};

const ReversalAnswer reversalAnswers[] = {
    {"reversed", ReversalEnd::Done},
    {"reversalTimedOut", ReversalEnd::TransportFailure},
    {"reversalRefused", ReversalEnd::Refused},
    {"reversalHttp500", ReversalEnd::HttpError},
};

// Queues exactly one answer. Call it after the answers for the payment and the confirmation are
// queued, since they are handed out in the order of the requests.
void scriptReversal(ScriptedRestClient &service, ReversalEnd end) {
    switch (end) {
    case ReversalEnd::Done:
        service.reply(paid(paymentId));
        break;
    case ReversalEnd::TransportFailure:
        service.failTransport(2, timeoutText);
        break;
    case ReversalEnd::Refused:
        service.reply(refused(-41, QStringLiteral("Платёж уже отменён")));
        break;
    case ReversalEnd::HttpError:
        service.failWithBody(4, httpText, "internal server error");
        break;
    }
}

// Points into the two constant tables above, which live for the whole run, so the cases stay valid
// after the function that builds them has returned.
struct LostConfirmationCase {
    const Answer *confirmation;
    const ReversalAnswer *reversal;

    std::string name() const { return std::string(confirmation->name) + "_" + reversal->name; }
};

class LostConfirmation : public ConfirmedPayment,
                         public ::testing::WithParamInterface<LostConfirmationCase> {};

TEST_P(LostConfirmation, IsReversedOnceAndTheHostKeepsThePaymentId) {
    service.reply(paidWithCard());
    GetParam().confirmation->script(service);
    scriptReversal(service, GetParam().reversal->end);

    const Interface::RequestResult result = client.payment(paymentRequest());

    // Comparing the whole trail also rules out a repeated confirmation and a second reversal, even
    // when the first reversal fails.
    EXPECT_EQ(service.trail(base),
              (QStringList{"POST click_pass/payment", "POST click_pass/confirm",
                           "DELETE payment/reversal/77/6006"}));
    EXPECT_FALSE(service.sent[2].bodyGiven);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.paymentId, paymentId);
    EXPECT_TRUE(logged(capture, Level::WARN_INT,
                       QStringLiteral("Нет ответа на подтверждение операции 6006, операция "
                                      "отменяется")));
    const QString unknownLine = QStringLiteral("Состояние операции 6006 неизвестно: подтверждение "
                                               "и отмена не выполнены, проверьте операцию");
    // Only a completed reversal settles the payment. A timeout, a refusal and an HTTP error of the
    // reversal all end the same way, as an unknown state that names the operation for a manual
    // check.
    if (GetParam().reversal->end == ReversalEnd::Done) {
        EXPECT_EQ(result.message.id(), QStringLiteral("requestUnconfirmedPaymentReversed"));
        // The code is 0 although success is false, so callers have to look at success and not at
        // the code.
        EXPECT_EQ(result.code, 0);
        EXPECT_FALSE(logged(capture, Level::ERROR_INT, unknownLine));
    } else {
        EXPECT_EQ(result.message.id(), QStringLiteral("requestPaymentStateUnknown"));
        EXPECT_TRUE(result.message.ru().contains(paymentId)) << qPrintable(result.message.ru());
        EXPECT_TRUE(logged(capture, Level::ERROR_INT, unknownLine));
    }
    EXPECT_TRUE(service.script.empty());
}

std::vector<LostConfirmationCase> lostConfirmationCases() {
    std::vector<LostConfirmationCase> cases;
    // Both loops must bind by reference, because the address of the element is stored. A loop
    // variable held by value would leave each case with a dangling pointer. Twelve confirmations
    // and four reversals give 48 cases.
    for (const Answer &confirmation : lostConfirmations) {
        for (const ReversalAnswer &reversal : reversalAnswers)
            cases.push_back({&confirmation, &reversal});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Answers, LostConfirmation, ::testing::ValuesIn(lostConfirmationCases()),
                         RowName());

// An id that no service spells so never reaches a path: neither confirmed nor
// reversed.
TEST_F(ConfirmedPayment, AnIdThatIsNoNumberIsNeitherConfirmedNorReversed) {
    // The slash and the space would alter a request path if the id were inserted into it.
    service.reply(paidWithCard(QStringLiteral("60/0 6")));
    // This answer and the next are there for a client that wrongly goes on to confirm and reverse.
    // The single request counted below shows that neither was asked for.
    service.failTransport(2, timeoutText);
    service.reply(acceptedWithNote);
    const Interface::RequestResult result = client.payment(paymentRequest());
    EXPECT_EQ(service.sent.size(), 1u);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.id(), QStringLiteral("requestIncorrectAnswer"));
    // Unlike a refused payment, whose id is kept, an unusable id is not passed to the host.
    EXPECT_TRUE(result.paymentId.isEmpty());
}

// The reversal of an unconfirmed payment is the client's own, the one that
// the host's cancel makes too, and not a call of the host's operation: a
// derived client's cancel takes no part, and the reversal still reaches the
// service through the client's sendRequest.
class RecordingCancelClient : public ClientUnderTest {
public:
    // Only records the call and sends nothing. If payment called this override, the id would
    // appear in the list and the DELETE would be absent from the trail; the test below checks for
    // both.
    RequestResult cancel(const PaymentProcessingRequest &request) const override {
        cancelled << request.rrn;
        return RequestResult();
    }
    mutable QStringList cancelled;
};

TEST_F(ConfirmedPayment, ReversalIsTheClientsOwnNotTheHostsCancel) {
    RecordingCancelClient derived;
    // The fixture prepares only its own client, so this one needs the applied mode set as well, or
    // the trail could begin with another request.
    derived.appliedConfirmMode = Interface::ConfirmModeOn;
    service.reply(paidWithCard());
    service.failTransport(2, timeoutText);
    scriptReversal(service, ReversalEnd::Done);
    const Interface::RequestResult result = derived.payment(paymentRequest());
    EXPECT_TRUE(derived.cancelled.isEmpty());
    EXPECT_EQ(service.trail(base),
              (QStringList{"POST click_pass/payment", "POST click_pass/confirm",
                           "DELETE payment/reversal/77/6006"}));
    EXPECT_EQ(result.message.id(), QStringLiteral("requestUnconfirmedPaymentReversed"));
}

} // namespace
