/*
 * Checks header names and values before any of them reaches libcurl; one bad entry refuses the
 * whole set, and an empty set passes.
 */
#include "requestcheck.h"

#include "controltext.h"

namespace network {

namespace {

bool isValidHeaderName(const QString &name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // Leaves 0x21 to 0x7E without two separators: a colon would end the name early, and
        // libcurl reads "Name;" as a header with an empty value.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == QLatin1Char(':') ||
            c == QLatin1Char(';'))
            return false;
    }
    return true;
}

} // namespace

bool areSendableHeaders(const QHash<QString, QString> &headers) {
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        if (!isValidHeaderName(it.key()) || controltext::containsControl(it.value()))
            return false;
    }
    return true;
}

} // namespace network
