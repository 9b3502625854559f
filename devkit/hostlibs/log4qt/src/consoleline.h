#pragma once

#include "log4qt/loggingevent.h"

#include <QByteArray>

namespace Log4Qt {
namespace detail {

// One UTF-8 line ending in '\n': time with milliseconds, level, logger, text.
// Control characters in the text are written visibly escaped, so that one
// call stays one line and cannot steer the terminal.
QByteArray formatConsoleLine(const LoggingEvent &event);

// Writes the whole line with as few system calls as the descriptor allows.
void writeToStandardError(const QByteArray &line);

} // namespace detail
} // namespace Log4Qt
