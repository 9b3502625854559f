/*
 * Gives callers one method per level and leads each into log(), which drops the message or passes
 * it on. The one-argument forms fill in the text first, so a message that is then dropped has
 * already cost its formatting; isEnabledFor() lets a caller skip that.
 */
#pragma once

#include "log4qt/level.h"

#include <QString>

namespace Log4Qt {

// A named logger; made and kept for the whole process by LogManager.
class Logger {
public:
    QString name() const;

    void debug(const QString &message) const { log(Level::DEBUG_INT, message); }
    void info(const QString &message) const { log(Level::INFO_INT, message); }
    void warn(const QString &message) const { log(Level::WARN_INT, message); }
    void error(const QString &message) const { log(Level::ERROR_INT, message); }

    // The argument replaces "%1" in the message.
    template <typename T> void debug(const QString &message, const T &arg) const {
        log(Level::DEBUG_INT, message.arg(arg));
    }
    template <typename T> void info(const QString &message, const T &arg) const {
        log(Level::INFO_INT, message.arg(arg));
    }
    template <typename T> void warn(const QString &message, const T &arg) const {
        log(Level::WARN_INT, message.arg(arg));
    }
    template <typename T> void error(const QString &message, const T &arg) const {
        log(Level::ERROR_INT, message.arg(arg));
    }

    bool isEnabledFor(Level level) const;
    void log(Level level, const QString &message) const;

private:
    // The private constructor leaves creation to LogManager, and the deleted copies keep a logger
    // from being duplicated by value.
    friend class LogManager;
    explicit Logger(const QString &name);
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    QString loggerName;
};

} // namespace Log4Qt
