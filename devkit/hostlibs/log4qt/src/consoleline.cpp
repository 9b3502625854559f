/*
 * Turns a logging event into one line of bytes and writes it straight to the standard error
 * descriptor, without a stdio buffer in between.
 */
#include "consoleline.h"

#include "controltext.h"

#include <cerrno>
#include <unistd.h>

namespace Log4Qt {
namespace detail {

QByteArray formatConsoleLine(const LoggingEvent &event) {
    // Joined piece by piece: a "%1" inside a name or text must stay as it is.
    const QString line = event.timeStamp.toLocalTime().toString(Qt::ISODateWithMs) +
                         QLatin1Char(' ') + event.level.toString().leftJustified(5) +
                         QLatin1Char(' ') + event.loggerName + QLatin1String(" - ") +
                         controltext::escapeControls(event.message) + QLatin1Char('\n');
    return line.toUtf8();
}

void writeToStandardError(const QByteArray &line) {
    const char *data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        // The rest of the line is dropped; a log call has no way to report the failure.
        if (written <= 0)
            return;
        // A write may take only part of the line; go on after that part.
        data += written;
        left -= written;
    }
}

} // namespace detail
} // namespace Log4Qt
