/*
 * Keeps a value filled into a request path from changing which resource is addressed. Callers
 * check for dot segments first, then encode; a refused value yields a ready failure result instead
 * of a request.
 */
#include "pathsegment.h"

#include "log4qt/logger.h"

#include <QUrl>

namespace clickpass {

// "a/b" becomes "a%2Fb". The encoded text is pure ASCII, so Latin-1 loses nothing.
QString encodePathSegment(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool isDotSegment(const QString &value) {
    return value == QLatin1String(".") || value == QLatin1String("..");
}

QString findDotSegment(const QStringList &values) {
    for (const QString &value : values) {
        if (isDotSegment(value))
            return value;
    }
    return QString();
}

// The code stays 0 and exchangeFailed false, because no exchange took place.
Interface::RequestResult refusedSegmentResult(const QString &value, const Log4Qt::Logger *logger) {
    logger->error(QStringLiteral("Запрос не отправлен: недопустимый элемент пути \"%1\""), value);
    Interface::RequestResult result;
    result.success = false;
    result.message = tr::Tr(QStringLiteral("requestInvalidPathSegment"),
                            QStringLiteral("Недопустимый идентификатор в адресе запроса"));
    return result;
}

} // namespace clickpass
