/*
 * Finds control and invisible format characters in a text and rewrites them as visible escapes.
 * One walker, `forEachCodePoint`, splits the text into code points; the tests stop it at the first
 * hit, while the escapers run it to the end and differ only in the function that spells an escape.
 * Both sides share `needsEscape`, so what `needsEscaping` reports is exactly what the escapers
 * change.
 */
#include "controltext.h"

#include <QChar>

namespace controltext {

namespace {

bool needsEscape(char32_t c) {
    return isControl(c) || isFormatControl(c);
}

QString unicodeEscape(char32_t c) {
    if (QChar::requiresSurrogates(c))
        return unicodeEscape(QChar::highSurrogate(c)) + unicodeEscape(QChar::lowSurrogate(c));
    return QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
}

QString visibleEscape(char32_t c) {
    switch (c) {
    case U'\r':
        return QStringLiteral("\\r");
    case U'\n':
        return QStringLiteral("\\n");
    case U'\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    // Reached by the remaining C0 characters and DEL, for example \x1b and \x7f.
    if (c < 0x80)
        return QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
    if (QChar::requiresSurrogates(c))
        return QStringLiteral("\\U%1").arg(unsigned(c), 8, 16, QLatin1Char('0'));
    return unicodeEscape(c);
}

// Calls visit with each code point of the text and the number of UTF-16 units
// it takes; a lone surrogate is a code point of one unit.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit) {
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // The bounds check comes before the look at the next unit, so a high surrogate ending the
        // text is taken as a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!visit(QChar::surrogateToUcs4(c, text.at(i + 1)), 2))
                return;
            i += 2;
        } else {
            if (!visit(char32_t(c.unicode()), 1))
                return;
            ++i;
        }
    }
}

template <typename Test> bool containsAny(const QString &text, Test test) {
    bool found = false;
    forEachCodePoint(text, [&](char32_t c, int) {
        found = test(c);
        // Returning false ends the walk, so `found` keeps the hit.
        return !found;
    });
    return found;
}

QString escapeEach(const QString &text, QString (*escape)(char32_t)) {
    QString escaped;
    escaped.reserve(text.size());
    int at = 0;
    forEachCodePoint(text, [&](char32_t c, int units) {
        if (needsEscape(c))
            escaped += escape(c);
        else
            escaped += text.midRef(at, units);
        // Advances in step with the walker, so `at` is the offset of the next code point and
        // unescaped ones are copied unit for unit.
        at += units;
        return true;
    });
    return escaped;
}

} // namespace

bool isControl(char32_t c) {
    // U+2028 and U+2029 are named here because their Unicode categories are separators, not Cf,
    // and `isFormatControl` would miss them.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool isFormatControl(char32_t c) {
    return QChar::category(uint(c)) == QChar::Other_Format;
}

bool containsControl(const QString &text) {
    return containsAny(text, isControl);
}

bool needsEscaping(const QString &text) {
    return containsAny(text, needsEscape);
}

QString escapeControls(const QString &text) {
    return escapeEach(text, visibleEscape);
}

QString escapeControlsAsUnicode(const QString &text) {
    return escapeEach(text, unicodeEscape);
}

} // namespace controltext
