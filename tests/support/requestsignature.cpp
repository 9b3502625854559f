/*
 * Computes the digest of a timestamp and key, and joins it with the user id and timestamp into one
 * header value.
 */
#include "requestsignature.h"

#include <QCryptographicHash>

QByteArray signatureDigest(const QByteArray &timestamp, const QByteArray &key) {
    return QCryptographicHash::hash(timestamp + key, QCryptographicHash::Sha1).toHex();
}

QString signedAuthValue(const QString &merchantUserId, const QByteArray &key, qint64 timestamp) {
    // The same decimal text is hashed and sent, so the digest can be recomputed from the value and
    // the key.
    const QByteArray stamp = QByteArray::number(timestamp);
    return merchantUserId + QLatin1Char(':') + QString::fromLatin1(signatureDigest(stamp, key)) +
           QLatin1Char(':') + QString::fromLatin1(stamp);
}
