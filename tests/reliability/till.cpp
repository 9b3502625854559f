/*
 * Each operation builds a line, sends it through the session and, on a positive answer, enters it
 * in the host's record. Sending also times the round trip and keeps the reply text, so a later
 * scan and ledger comparison can draw on everything the session said.
 */
#include "till.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace reliability {

const char *const stateUnknownMessageId = "requestPaymentStateUnknown";

// Payments and cancels answer with "success", fiscal deliveries with "delivered"; no reply counts
// as failure.
bool Reply::succeeded() const {
    return json && (json->value("success").toBool() || json->value("delivered").toBool());
}

QString Reply::rrn() const {
    return json ? json->value("rrn").toString() : QString();
}

QString Reply::additionalRrn() const {
    return json ? json->value("additionalInfo").toObject().value("rrn").toString() : QString();
}

QString Reply::messageId() const {
    return json ? json->value("message").toObject().value("id").toString() : QString();
}

QString Reply::messageRu() const {
    return json ? json->value("message").toObject().value("ru").toString() : QString();
}

QString Reply::text() const {
    if (!json)
        return QStringLiteral("(no reply)");
    return QString::fromUtf8(QJsonDocument(*json).toJson(QJsonDocument::Compact));
}

Reply Till::send(const QJsonObject &line, int waitMs) {
    Reply reply;
    QElapsedTimer clock;
    clock.start();
    reply.json = session.send(line, waitMs);
    reply.elapsedMs = clock.elapsed();
    // Without a reply nothing is kept, and the caller sees an empty one with the time waited.
    if (reply.json)
        replyLines += QJsonDocument(*reply.json).toJson(QJsonDocument::Compact) + '\n';
    return reply;
}

Reply Till::pay(qint32 sum, int waitMs) {
    const QString token = e2e::freshToken();
    // Noted before sending, so a token is still scanned for when its payment gets no answer.
    scanned << token.toUtf8();
    const Reply reply = send(e2e::payLine(sum, token, "CB-1"), waitMs);
    if (reply.json && reply.json->value("success").toBool())
        told.paid.insert(reply.rrn(), sum);
    // A failed payment counts as unknown only if the message id matches and the Russian text
    // itself names the payment; an id in the additional info alone is not enough.
    const QString id = reply.additionalRrn();
    if (!reply.succeeded() && reply.messageId() == stateUnknownMessageId && !id.isEmpty() &&
        reply.messageRu().contains(id))
        told.stateUnknown.insert(id);
    return reply;
}

Reply Till::cancel(const QString &rrn, int waitMs) {
    const Reply reply = send(e2e::cancelLine(rrn), waitMs);
    // A failed or unanswered cancel leaves no trace, so the payment is still expected to be
    // confirmed.
    if (reply.json && reply.json->value("success").toBool())
        told.cancelled.insert(rrn);
    return reply;
}

Reply Till::deliver(const QString &rrn, const QString &qr, int waitMs) {
    const Reply reply = send(e2e::ofdMessageLine(rrn, qr), waitMs);
    if (reply.json && reply.json->value("delivered").toBool())
        told.delivered.insert(rrn, qr);
    return reply;
}

} // namespace reliability
