// Reply bodies from the service, as bytes, through the client's transport and
// its payment, reversal and token requests.
//
// Input: one selector byte, then reply bodies separated by NUL bytes (a body
// of the one byte 0x01 stands for a transport failure). The low bits of the
// selector choose what runs; bit 0x80 turns confirmation on.
#include "fuzzclient.h"
#include "fuzzinput.h"
#include "fuzzprocessing.h"
#include "fuzzrules.h"
#include "qtjsonleak.h"
#include "quietlogs.h"
#include "tokenpayment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>

namespace {

using tests::doubles::ScriptedRestClient;
using tests::doubles::SentRequest;

using clickpass::Interface;

const Interface::Method methods[] = {
    Interface::Payment,         Interface::Confirm, Interface::Reversal, Interface::ConfirmationOn,
    Interface::ConfirmationOff, Interface::Token,   Interface::OfdData,
};
constexpr int methodCount = sizeof(methods) / sizeof(methods[0]);

// What the result of one request must say about the first reply.
void checkTransportResult(const Interface::RequestResult &result, const ScriptedRestClient &script,
                          const QByteArray &firstReply) {
    if (script.transportFailures > 0) {
        if (result.success || result.code != 0 || !result.data.isEmpty())
            violated("a transport failure reads as failure with no data");
        return;
    }
    const QJsonObject reply = parseJsonUnchecked(firstReply).object();
    if (reply.isEmpty()) {
        if (result.success || result.message.id() != QLatin1String("requestIncorrectAnswer"))
            violated("an empty or unreadable reply reads as an incorrect answer");
        return;
    }
    if (result.data != reply)
        violated("the data is the whole reply object");
    if (result.success != (result.code == 0))
        violated("success exactly when the error code is 0");
    if (result.success && !result.message.isEmpty())
        violated("a success carries no message");
    const QJsonValue paymentId = reply.value(QStringLiteral("payment_id"));
    if (paymentId.isString() && !result.paymentId.isEmpty() &&
        result.paymentId != paymentId.toString())
        violated("a string payment id is taken as it is or not at all");
    for (const QChar c : result.paymentId) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            violated("no payment id holds a control character");
    }
    // The fiscal request carries the id as a double.
    if (!result.paymentId.isEmpty()) {
        const qint64 id = result.paymentId.toLongLong();
        if (QString::number(static_cast<qint64>(static_cast<double>(id))) != result.paymentId ||
            id > (Q_INT64_C(1) << 53) - 1)
            violated("a payment id taken is one that a double carries exactly");
    }
}

void sendOne(int selector, const QList<QByteArray> &replies) {
    ScriptedRestClient script;
    scriptReplies(script, replies);
    const clickpass::Interface client(fuzzSettings(true));
    const Interface::Method method = methods[selector % methodCount];
    const QJsonObject body{{QStringLiteral("service_id"), QStringLiteral("77")}};
    const Interface::RequestResult result =
        client.sendRequest(method, QStringLiteral("click_pass/payment"), body);
    if (script.sent.size() != 1u)
        violated("one request sends one exchange");
    checkTransportResult(result, script, replies.value(0));
}

// Anything but an absent, null or zero "error_code" refuses the payment.
bool isRefusal(const QByteArray &reply) {
    const QJsonValue code = parseJsonUnchecked(reply).object().value(QStringLiteral("error_code"));
    if (code.isUndefined() || code.isNull())
        return false;
    if (code.isDouble())
        return code.toDouble() != 0.0;
    return code.toString() != QLatin1String("0");
}

// The payment id that the last segment of a reversal's path names.
QString reversedId(const SentRequest &sent) {
    const QString path = sent.url.path(QUrl::FullyEncoded);
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLatin1());
}

// A payment the host is told succeeded must carry an id and, with confirmation
// on, must have been confirmed under that id. A refused payment is never
// confirmed, and a reversal only ever undoes the payment just confirmed.
void payOnce(bool confirmationOn, const QList<QByteArray> &replies) {
    ScriptedRestClient script;
    scriptReplies(script, replies);
    FuzzProcessing till(confirmationOn);

    const PaymentProcessingAnswer answer = till.processing.payment(
        tokenPayment(12345, QStringLiteral("fuzz-token"), QStringLiteral("K1")));
    int confirmations = 0;
    QByteArray paymentReply;
    QString confirmedId;
    for (std::size_t i = 0; i < script.sent.size(); ++i) {
        const SentRequest &sent = script.sent[i];
        if (sent.url.path().endsWith(QLatin1String("/click_pass/payment"))) {
            paymentReply = replies.value(static_cast<int>(i));
        } else if (sent.url.path().endsWith(QLatin1String("/click_pass/confirm"))) {
            ++confirmations;
            confirmedId = sent.body.object().value(QStringLiteral("payment_id")).toString();
            if (isRefusal(paymentReply))
                violated("a refused payment is never confirmed");
        } else if (sent.url.path().contains(QLatin1String("/payment/reversal/"))) {
            if (confirmations == 0)
                violated("a payment is reversed only after its confirmation got no answer");
            if (reversedId(sent) != confirmedId)
                violated("a reversal undoes the payment just confirmed and no other");
        }
    }
    if (confirmations > 1)
        violated("a payment is confirmed at most once");
    if (!answer.isSuccess())
        return;
    if (answer.getRRN().isEmpty())
        violated("a successful payment has an rrn");
    if (!confirmationOn)
        return;
    const SentRequest &last = script.sent.back();
    if (!last.url.path().endsWith(QLatin1String("/click_pass/confirm")) ||
        last.body.object().value(QStringLiteral("payment_id")).toString() != answer.getRRN())
        violated("a successful payment with confirmation on was confirmed under its id");
}

// The first piece is the rrn to cancel: whatever it holds, the reversal goes
// to the one resource of that payment and nowhere else.
void cancelOnce(QList<QByteArray> replies) {
    const QString rrn = QString::fromUtf8(replies.isEmpty() ? QByteArray() : replies.takeFirst());
    ScriptedRestClient script;
    scriptReplies(script, replies);
    FuzzProcessing till(true);

    PaymentProcessingRequest request;
    request.type = PaymentProcessingRequest::Payment;
    request.rrn = rrn;
    const PaymentProcessingAnswer answer = till.processing.cancel(request);
    if (rrn == QLatin1String(".") || rrn == QLatin1String("..")) {
        if (!script.sent.empty() || answer.isSuccess())
            violated("a dot segment as rrn is refused before sending");
        return;
    }
    if (script.sent.size() != 1u || script.sent.front().verb != QLatin1String("DELETE"))
        violated("a cancel sends one reversal");
    const QUrl &url = script.sent.front().url;
    const QString prefix = fuzzBasePath() + QLatin1String("payment/reversal/77/");
    const QString path = url.path(QUrl::FullyEncoded);
    const QString segment = path.mid(prefix.size());
    if (!path.startsWith(prefix) || segment.contains(QLatin1Char('/')) || url.hasQuery() ||
        url.hasFragment() || QUrl::fromPercentEncoding(segment.toLatin1()) != rrn)
        violated("the rrn stays one path segment of the reversal");
    if (answer.isSuccess() && script.transportFailures > 0)
        violated("a cancel that never reached the service is not a success");
}

void tokenOnce(const QList<QByteArray> &replies) {
    ScriptedRestClient script;
    scriptReplies(script, replies);
    const clickpass::Interface client(fuzzSettings(true));
    const QString token = client.getToken();
    const QJsonValue otp = parseJsonUnchecked(replies.value(0)).object().value("otp");
    if (script.transportFailures == 0 && token != (otp.isString() ? otp.toString() : QString()))
        violated("the token is the reply's \"otp\" string");
    if (!script.sent.front().headers.isEmpty())
        violated("the token request carries no header");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    silenceLogs();
    if (size == 0)
        return 0;
    const int selector = data[0];
    const QList<QByteArray> replies = splitReplies(
        QByteArray(reinterpret_cast<const char *>(data) + 1, static_cast<int>(size - 1)));

    switch ((selector & 0x7f) % 4) {
    case 0:
        sendOne(selector >> 2, replies);
        break;
    case 1:
        payOnce((selector & 0x80) != 0, replies);
        break;
    case 2:
        cancelOnce(replies);
        break;
    default:
        tokenOnce(replies);
        break;
    }
    return 0;
}
