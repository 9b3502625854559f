#pragma once

#include "clickpass.h"
#include "logcapture.h"
#include "mockinterface.h"

#include <QSharedPointer>

#include <gtest/gtest.h>

#include <utility>

// A processing object run against a strict substitute client.
class ProcessingFixture : public ::testing::Test {
protected:
    ProcessingFixture()
        : client(new ::testing::StrictMock<MockInterface>()) {
        processing.setClient(client);
    }

    // (level, text) of every line written by the processing object.
    std::vector<std::pair<Log4Qt::Level::Value, QString>> processingLines() const {
        std::vector<std::pair<Log4Qt::Level::Value, QString>> lines;
        for (const auto &event : capture.events) {
            if (event.loggerName == QLatin1String("clickpassprocessing"))
                lines.emplace_back(event.level.toInt(), event.message);
        }
        return lines;
    }

    LogCapture capture;
    QSharedPointer<::testing::StrictMock<MockInterface>> client;
    clickpass::ClickPass processing{utils::ForMock()};
};

using Line = std::pair<Log4Qt::Level::Value, QString>;
inline Line info(const QString &text) {
    return {Log4Qt::Level::INFO_INT, text};
}
inline Line error(const QString &text) {
    return {Log4Qt::Level::ERROR_INT, text};
}
