/*
 * Picks from a log capture the level and text of events whose logger is named exactly "clickpass",
 * in captured order, so that tests can compare them as plain pairs.
 */
#pragma once

#include "logcapture.h"

#include <QString>

#include <utility>
#include <vector>

// What the client logged, as (level, text) pairs in order.
inline std::vector<std::pair<Log4Qt::Level::Value, QString>>
clientLines(const LogCapture &capture) {
    std::vector<std::pair<Log4Qt::Level::Value, QString>> lines;
    for (const auto &event : capture.events) {
        if (event.loggerName == QLatin1String("clickpass"))
            lines.emplace_back(event.level.toInt(), event.message);
    }
    return lines;
}

using LogLine = std::pair<Log4Qt::Level::Value, QString>;
using LogLines = std::vector<LogLine>;
