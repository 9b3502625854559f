#pragma once

#include "log4qt/level.h"

#include <QString>

namespace Log4Qt {

// A named logger; made and kept for the whole process by LogManager.
class Logger {
public:
    QString name() const;

    // A text alone, or a text whose "%1" is replaced by one argument. Each is
    // an exported operation of its own, so that what a plugin imports names
    // what it calls.
    void debug(const QString &message) const;
    void info(const QString &message) const;
    void warn(const QString &message) const;
    void error(const QString &message) const;
    void debug(const QString &message, const QString &arg) const;
    void info(const QString &message, const QString &arg) const;
    void warn(const QString &message, const QString &arg) const;
    void error(const QString &message, const QString &arg) const;

    bool isEnabledFor(Level level) const;
    void log(Level level, const QString &message) const;

private:
    friend class LogManager;
    explicit Logger(const QString &name);
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    QString loggerName;
};

} // namespace Log4Qt
