/*
 * Checks a message against the process-wide threshold, then stamps it with time, level and logger
 * name and gives it to the registry.
 */
#include "log4qt/logger.h"

#include "log4qt/loggingevent.h"
#include "log4qt/logmanager.h"
#include "logregistry.h"

#include <QDateTime>

namespace Log4Qt {

Logger::Logger(const QString &name)
    : loggerName(name) {}

QString Logger::name() const {
    return loggerName;
}

bool Logger::isEnabledFor(Level level) const {
    const Level threshold = LogManager::threshold();
    // At OFF nothing may pass; the comparison alone would let through an event whose own level is
    // OFF.
    return threshold.toInt() != Level::OFF_INT && level >= threshold;
}

void Logger::log(Level level, const QString &message) const {
    if (!isEnabledFor(level))
        return;
    // UTC costs no time-zone lookup; the console shows it in local time.
    const LoggingEvent event{QDateTime::currentDateTimeUtc(), level, loggerName, message};
    detail::LogRegistry::instance().dispatch(event);
}

} // namespace Log4Qt
