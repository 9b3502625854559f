/*
 * Static front to the state in LogRegistry. The logger table, the appender list and the console
 * switch are changed under its mutex, which `dispatch` also holds while delivering; the threshold
 * is atomic and needs no lock.
 */
#include "log4qt/logmanager.h"

#include "logregistry.h"

#include <QMutexLocker>

namespace Log4Qt {

using detail::LogRegistry;

// There is one repository in this layer, so the second argument is not used.
Logger *LogManager::logger(const QString &name, const QString &loggerRepository) {
    Q_UNUSED(loggerRepository);
    LogRegistry &registry = LogRegistry::instance();
    QMutexLocker locker(&registry.mutex);
    // A new name gets a null entry, and the reference lets the new logger be stored in it. The
    // lock keeps two threads from making two loggers for one name.
    Logger *&found = registry.loggers[name];
    if (!found)
        found = new Logger(name);
    return found;
}

void LogManager::setThreshold(Level level) {
    LogRegistry::instance().threshold = level.toInt();
}

Level LogManager::threshold() {
    return Level(static_cast<Level::Value>(LogRegistry::instance().threshold.load()));
}

void LogManager::addAppender(Appender *appender) {
    if (!appender)
        return;
    LogRegistry &registry = LogRegistry::instance();
    QMutexLocker locker(&registry.mutex);
    // A second entry would deliver each event to the appender twice.
    if (!registry.appenders.contains(appender))
        registry.appenders.append(appender);
}

void LogManager::removeAppender(Appender *appender) {
    LogRegistry &registry = LogRegistry::instance();
    // Waits for a delivery running in another thread, so after the return that thread no longer
    // uses the appender.
    QMutexLocker locker(&registry.mutex);
    registry.appenders.removeAll(appender);
}

void LogManager::setConsoleEnabled(bool enabled) {
    LogRegistry &registry = LogRegistry::instance();
    QMutexLocker locker(&registry.mutex);
    registry.consoleEnabled = enabled;
}

} // namespace Log4Qt
