#include "logregistry.h"

#include "consoleline.h"

#include <QMutexLocker>

#include <cstdlib>

namespace Log4Qt {
namespace detail {

namespace {

Level initialThreshold() {
    const char *configured = std::getenv("CLICKPASS_LOG_LEVEL");
    if (!configured)
        return Level(Level::ALL_INT);
    bool ok = false;
    const Level level = Level::fromString(QString::fromLocal8Bit(configured), &ok);
    return ok ? level : Level(Level::ALL_INT);
}

} // namespace

LogRegistry &LogRegistry::instance() {
    static LogRegistry *registry = [] {
        auto *made = new LogRegistry;
        made->threshold = initialThreshold().toInt();
        return made;
    }();
    return *registry;
}

void LogRegistry::dispatch(const LoggingEvent &event) {
    QMutexLocker locker(&mutex);
    if (consoleEnabled)
        writeToStandardError(formatConsoleLine(event));
    // An appender may add or remove appenders while it runs; walk a copy and
    // skip any that went away meanwhile.
    const QVector<Appender *> current = appenders;
    for (Appender *appender : current) {
        if (appenders.contains(appender))
            appender->append(event);
    }
}

} // namespace detail
} // namespace Log4Qt
