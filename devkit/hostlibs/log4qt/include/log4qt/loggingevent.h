/*
 * Carries one log call from Logger to the console and the appenders.
 */
#pragma once

#include "log4qt/level.h"

#include <QDateTime>
#include <QString>

namespace Log4Qt {

struct LoggingEvent {
    QDateTime timeStamp;
    Level level;
    QString loggerName;
    QString message;
};

} // namespace Log4Qt
