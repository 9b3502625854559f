/*
 * Turns each logging call into a timestamped event. The level-named methods fill in the argument,
 * if there is one, and end in `log`, which filters by the process-wide threshold and hands what
 * passes to the registry. The logger itself holds nothing but its name.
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
    // OFF is tested separately: an event logged at level OFF would otherwise satisfy `>=` and get
    // through.
    return threshold.toInt() != Level::OFF_INT && level >= threshold;
}

void Logger::debug(const QString &message) const {
    log(Level::DEBUG_INT, message);
}

void Logger::info(const QString &message) const {
    log(Level::INFO_INT, message);
}

void Logger::warn(const QString &message) const {
    log(Level::WARN_INT, message);
}

void Logger::error(const QString &message) const {
    log(Level::ERROR_INT, message);
}

void Logger::debug(const QString &message, const QString &arg) const {
    // The text is put together before the level is checked, so a dropped message costs this work
    // too.
    log(Level::DEBUG_INT, message.arg(arg));
}

void Logger::info(const QString &message, const QString &arg) const {
    log(Level::INFO_INT, message.arg(arg));
}

void Logger::warn(const QString &message, const QString &arg) const {
    log(Level::WARN_INT, message.arg(arg));
}

void Logger::error(const QString &message, const QString &arg) const {
    log(Level::ERROR_INT, message.arg(arg));
}

void Logger::log(Level level, const QString &message) const {
    // Filtered before the event is built and without taking the registry's lock.
    if (!isEnabledFor(level))
        return;
    // UTC costs no time-zone lookup; the console shows it in local time.
    const LoggingEvent event{QDateTime::currentDateTimeUtc(), level, loggerName, message};
    detail::LogRegistry::instance().dispatch(event);
}

} // namespace Log4Qt
