#include "consoleline.h"

#include <cerrno>
#include <unistd.h>

namespace Log4Qt {
namespace detail {

namespace {

// Controls a terminal would act on: C0, DEL, C1 and the Unicode line and
// paragraph separators. A text from outside must not move the cursor, clear
// the screen, recolour or hide what the console shows.
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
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
    return QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
}

QString escapeControls(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            escaped += visibleEscape(c.unicode());
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QByteArray formatConsoleLine(const LoggingEvent &event) {
    // Joined piece by piece: a "%1" inside a name or text must stay as it is.
    const QString line = event.timeStamp.toLocalTime().toString(Qt::ISODateWithMs) +
                         QLatin1Char(' ') + event.level.toString().leftJustified(5) +
                         QLatin1Char(' ') + event.loggerName + QLatin1String(" - ") +
                         escapeControls(event.message) + QLatin1Char('\n');
    return line.toUtf8();
}

void writeToStandardError(const QByteArray &line) {
    const char *data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace detail
} // namespace Log4Qt
