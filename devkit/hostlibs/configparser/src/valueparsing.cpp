/*
 * Strict text-to-value conversions for settings. Both functions write `*value` only on success, so
 * a caller's preset survives a refused text.
 */
#include "configparser/valueparsing.h"

#include <QStringList>

namespace config {

bool parseInt(const QString &text, int *value) {
    int start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    // Refuses an empty text and a lone sign.
    if (start == text.size())
        return false;
    // Checked by hand because `toInt` alone would accept blanks around the number.
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    // The digits may still overflow: "2147483648" ends with `ok` false.
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        *value = parsed;
    return ok;
}

bool parseBool(const QString &text, bool *value) {
    static const QStringList truthy = {QStringLiteral("true"), QStringLiteral("1"),
                                       QStringLiteral("yes"), QStringLiteral("on")};
    static const QStringList falsy = {QStringLiteral("false"), QStringLiteral("0"),
                                      QStringLiteral("no"), QStringLiteral("off")};
    // The whole text must match; blanks around it are not trimmed here.
    if (truthy.contains(text, Qt::CaseInsensitive)) {
        *value = true;
        return true;
    }
    if (falsy.contains(text, Qt::CaseInsensitive)) {
        *value = false;
        return true;
    }
    return false;
}

} // namespace config
