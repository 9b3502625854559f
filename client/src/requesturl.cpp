#include "requesturl.h"

namespace clickpass {

QUrl joinRequestUrl(const QUrl &base, const QString &encodedPath) {
    QUrl joined = base;
    if (encodedPath.isEmpty())
        return joined;
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += QLatin1Char('/') + encodedPath;
    // Tolerant mode keeps the encoded octets encoded, so "%2F" stays inside its segment.
    joined.setPath(path, QUrl::TolerantMode);
    return joined;
}

} // namespace clickpass
