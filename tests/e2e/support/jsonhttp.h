#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace e2e {

// One plain HTTP exchange with a loopback server, bounded by generous timeouts.
struct HttpReply {
    int status = 0; // 0: no reply at all, and failure says why
    QByteArray body;
    QString failure;

    // The body as a JSON object, if it is one.
    std::optional<QJsonObject> json() const;
};

HttpReply httpGet(quint16 port, const QString &path);
HttpReply httpPost(quint16 port, const QString &path, const QJsonObject &body);
HttpReply httpDelete(quint16 port, const QString &path);

} // namespace e2e
