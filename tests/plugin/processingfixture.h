/*
 * Gives tests a ClickPass object wired to a mock client, together with a log capture and helpers
 * that build expected log lines.
 */
#pragma once

#include "clickpass.h"
#include "logcapture.h"
#include "mockclient.h"

#include <QSharedPointer>

#include <gtest/gtest.h>

// A processing object run against a strict substitute client.
class ProcessingFixture : public ::testing::Test {
protected:
    ProcessingFixture()
        : client(new ::testing::StrictMock<tests::doubles::MockClient>()) {
        processing.setClient(client);
    }

    // Declared before processing, so it is built earlier and destroyed later.
    LogCapture capture;
    QSharedPointer<::testing::StrictMock<tests::doubles::MockClient>> client;
    clickpass::ClickPass processing{utils::ForMock()};
};

inline LogLine info(const QString &text) {
    return {Log4Qt::Level::INFO_INT, text};
}
inline LogLine error(const QString &text) {
    return {Log4Qt::Level::ERROR_INT, text};
}
