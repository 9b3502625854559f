#pragma once

#include "log4qt/appender.h"
#include "log4qt/logger.h"
#include "log4qt/loggingevent.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QVector>

#include <atomic>

namespace Log4Qt {
namespace detail {

// The state behind LogManager. Never destroyed, so logging stays safe while
// static objects of the process are torn down.
struct LogRegistry {
    static LogRegistry &instance();

    // Delivers to the console and every appender; appenders are called under
    // the lock, so one that has been removed is never called again.
    void dispatch(const LoggingEvent &event);

    // Recursive, so an appender may log without deadlocking.
    QRecursiveMutex mutex;
    QHash<QString, Logger *> loggers;
    QVector<Appender *> appenders;
    std::atomic<int> threshold{Level::ALL_INT};
    bool consoleEnabled = true;
};

} // namespace detail
} // namespace Log4Qt
