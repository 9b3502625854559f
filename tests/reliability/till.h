#pragma once

#include "poshostsession.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace reliability {

// One line's reply and how long its round trip took.
struct Reply {
    std::optional<QJsonObject> json; // nothing: no reply within the wait
    qint64 elapsedMs = 0;

    bool succeeded() const; // "success" true, or "delivered" true
    QString rrn() const;
    QString additionalRrn() const; // "rrn" of the additional info
    QString messageId() const;
    QString messageRu() const;
    QString text() const; // the whole reply, for failure output
};

// What the host was told, operation by operation.
struct HostRecord {
    QMap<QString, qint32> paid;       // rrn -> sum of every successful payment
    QSet<QString> cancelled;          // rrn of every successful cancel
    QMap<QString, QString> delivered; // rrn -> QR text the host was told went through
    // Failed payments whose answer says their state is unknown and names their id.
    QSet<QString> stateUnknown;
};

// The cash register's side of a pos-host session: sends the operations and
// keeps what the host was told, the tokens it scanned and every reply line.
class Till {
public:
    explicit Till(e2e::PosHostSession &session)
        : session(session) {}

    Reply pay(qint32 sum, int waitMs);
    Reply cancel(const QString &rrn, int waitMs);
    Reply deliver(const QString &rrn, const QString &qr, int waitMs);

    const HostRecord &record() const { return told; }
    const QByteArrayList &tokens() const { return scanned; }
    const QByteArray &replies() const { return replyLines; }

private:
    Reply send(const QJsonObject &line, int waitMs);

    e2e::PosHostSession &session;
    HostRecord told;
    QByteArrayList scanned;
    QByteArray replyLines;
};

// The message of a failed payment that the plugin could neither confirm nor reverse.
extern const char *const stateUnknownMessageId;

} // namespace reliability
