#pragma once

#include "log4qt/appender.h"
#include "log4qt/level.h"
#include "log4qt/logger.h"

#include <QString>

namespace Log4Qt {

// Process-wide registry of loggers. Loggers live until the process ends.
// By default every event at or above the threshold is written to standard
// error as one UTF-8 line: time, level, logger name, text.
class LogManager {
public:
    static Logger *logger(const QString &name, const QString &loggerRepository = QString());

    static void setThreshold(Level level);
    static Level threshold();

    // Extra destinations, e.g. a capture in tests.
    static void addAppender(Appender *appender);
    static void removeAppender(Appender *appender);
    // Turns the standard error destination on or off (on by default).
    static void setConsoleEnabled(bool enabled);
};

} // namespace Log4Qt
