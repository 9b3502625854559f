#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The signature of a service request, worked out here on its own rather than
// by the client's code: sha1 of the timestamp's decimal text followed by the
// key's bytes, in lower-case hex.
QByteArray signatureDigest(const QByteArray &timestamp, const QByteArray &key);

// The whole "Auth" value: "merchant:digest:timestamp".
QString signedAuthValue(const QString &merchantUserId, const QByteArray &key, qint64 timestamp);
