#pragma once

#include "restclient.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUrl>

// One exchange as a substitute REST client saw it.
struct SentExchange {
    QString verb;
    QUrl url;
    QJsonDocument body;
    QHash<QString, QString> headers;
};

// The replies that the substitute REST clients of one fuzz input give, in
// order, and what they were sent. A reply of the one byte 0x01, or none left,
// makes the exchange fail in transport, as a dropped connection would.
class ScriptedExchanges {
public:
    explicit ScriptedExchanges(const QList<QByteArray> &replies);
    ~ScriptedExchanges();
    ScriptedExchanges(const ScriptedExchanges &) = delete;
    ScriptedExchanges &operator=(const ScriptedExchanges &) = delete;

    // The body of the next reply, or nothing when the exchange fails.
    bool takeReply(QByteArray *body);
    void record(const SentExchange &exchange) { sent.append(exchange); }

    QList<SentExchange> sent;
    int transportFailures = 0;

private:
    QList<QByteArray> replies;
};

// Splits the bytes at each NUL; every piece is one reply body.
QList<QByteArray> splitReplies(const QByteArray &bytes);

// Stops the fuzzer with a report: the input broke a rule the code must keep.
[[noreturn]] void violated(const char *rule);
