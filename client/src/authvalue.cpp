#include "authvalue.h"

#include <QCryptographicHash>

namespace clickpass {

QString authValueAt(const QString &merchantUserId, const QString &secretKey, quint64 timestamp) {
    const QString timestampText = QString::number(timestamp);
    const QByteArray digest =
        QCryptographicHash::hash((timestampText + secretKey).toLatin1(), QCryptographicHash::Sha1)
            .toHex();
    // One pass, so that a "%" in the merchant id is never taken for a placeholder.
    return QStringLiteral("%1:%2:%3")
        .arg(merchantUserId, QString::fromLatin1(digest), timestampText);
}

} // namespace clickpass
