/*
 * Gives each test a temporary folder, a scripted service and a log capture, and opens clients
 * whose journal lives in that folder. A test queues replies on the service, pays through the
 * client from openClient, then checks the disk with readAll and the log with anyLine.
 */
#pragma once

#include "clientundertest.h"
#include "journalreplay.h"
#include "logcapture.h"
#include "scriptedrestclient.h"
#include "tokenpayment.h"

#include "paymentprocessingrequest.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// A journal folder of its own, the scripted service and the log, for the
// tests of what the journal keeps on disk.
namespace journaltest {

inline const tr::Tr timeoutText(QStringLiteral("restTimeout"),
                                QStringLiteral("Время ожидания истекло"));

// The sum is in hundredths: the default 2500 shows up in the log as 25.00.
inline PaymentProcessingRequest sale(qint32 sum = 2500) {
    return tokenPayment(sum, QStringLiteral("880011223344"), QStringLiteral("K-07"));
}

// A file that cannot be opened reads the same as an empty one, so use QFile::exists where the
// difference matters.
inline QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One captured line must carry the level and all the parts; parts spread over two lines do not
// match.
inline bool anyLine(const LogCapture &capture, Log4Qt::Level::Value level,
                    const QStringList &parts) {
    const LogLines lines = capture.lines("clickpass");
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine &line) {
        return line.first == level &&
               std::all_of(parts.begin(), parts.end(),
                           [&](const QString &p) { return line.second.contains(p); });
    });
}

class JournalFolder : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString journalFile() const { return folder.filePath(QStringLiteral("journal")); }

    std::unique_ptr<ClientUnderTest>
    openClient(clickpass::Interface::ConfirmModeState mode = clickpass::Interface::ConfirmModeOn) {
        auto client = std::make_unique<ClientUnderTest>(mode);
        client->appliedConfirmMode = mode;
        client->openJournal(folder.path());
        return client;
    }

    QTemporaryDir folder;
    tests::doubles::ScriptedRestClient service;
    LogCapture capture;
};

} // namespace journaltest
