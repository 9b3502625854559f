#pragma once

#include "log4qt/appender.h"
#include "log4qt/logmanager.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

using LogLine = std::pair<Log4Qt::Level::Value, QString>;
using LogLines = std::vector<LogLine>;

// Records every log event while it lives.
class LogCapture : public Log4Qt::Appender {
public:
    LogCapture() { Log4Qt::LogManager::addAppender(this); }
    ~LogCapture() override { Log4Qt::LogManager::removeAppender(this); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    void append(const Log4Qt::LoggingEvent &event) override { events.push_back(event); }

    // Messages of one logger (all loggers when name is empty), in order.
    QStringList messages(const QString &loggerName = QString()) const {
        QStringList out;
        for (const auto &event : events) {
            if (loggerName.isEmpty() || event.loggerName == loggerName)
                out << event.message;
        }
        return out;
    }
    // (level, message) of every line of one logger, in order.
    LogLines lines(const QString &loggerName) const {
        LogLines out;
        for (const auto &event : events) {
            if (event.loggerName == loggerName)
                out.emplace_back(event.level.toInt(), event.message);
        }
        return out;
    }
    void clear() { events.clear(); }

    std::vector<Log4Qt::LoggingEvent> events;
};
