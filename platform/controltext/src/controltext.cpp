/*
 * Finds the characters a terminal would act on and rewrites them as printable escapes. Both public
 * escape functions run the same loop, escapeEach(), and differ just in the function they hand it;
 * isControl() alone decides what gets replaced.
 */
#include "controltext.h"

#include <algorithm>

namespace controltext {

namespace {

QString unicodeEscape(char16_t c) {
    return QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
}

QString visibleEscape(char16_t c) {
    switch (c) {
    case u'\r':
        return QStringLiteral("\\r");
    case u'\n':
        return QStringLiteral("\\n");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (c < 0x80)
        return QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
    return unicodeEscape(c);
}

QString escapeEach(const QString &text, QString (*escape)(char16_t)) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            escaped += escape(c.unicode());
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

// Surrogate halves lie outside these ranges, so testing one UTF-16 unit at a time cannot split a
// pair.
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool containsControl(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); });
}

QString escapeControls(const QString &text) {
    return escapeEach(text, visibleEscape);
}

QString escapeControlsAsUnicode(const QString &text) {
    return escapeEach(text, unicodeEscape);
}

} // namespace controltext
