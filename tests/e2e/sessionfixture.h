#pragma once

#include "e2e.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

// A sandbox, a till root pointing at it and one pos-host session.
class SessionTest : public ::testing::Test {
protected:
    // The order matters: the settings need the URL that only a started sandbox has. A failed
    // ASSERT leaves just this function, so a caller checks HasFatalFailure() before going on.
    void startAll(bool confirmMode, const e2e::SandboxOptions &options = {}) {
        ASSERT_TRUE(sandbox.start(options)) << qPrintable(sandbox.error());
        ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(confirmMode)));
        ASSERT_TRUE(session.start(root.path(), {"--log-level", "debug"}))
            << qPrintable(session.error());
    }

    QJsonObject send(const QJsonObject &line) {
        const auto reply = session.send(line);
        EXPECT_TRUE(reply.has_value()) << session.standardError().constData();
        return reply.value_or(QJsonObject());
    }

    // Pays and expects success; the answer's RRN.
    QString payOrFail(qint32 sum) {
        const QJsonObject answer = send(e2e::payLine(sum, e2e::freshToken(), "CB-1"));
        EXPECT_TRUE(answer.value("success").toBool()) << answerText(answer);
        return answer.value("rrn").toString();
    }

    // Also "missing" when the ledger could not be read; sandbox.readFailure() is then not empty.
    QString stateOf(const QString &rrn) const {
        const auto payment = sandbox.payment(rrn);
        return payment ? payment->value("state").toString() : QString("missing");
    }

    static std::string answerText(const QJsonObject &answer) {
        return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
    }

    // Members are destroyed in reverse order, so the session ends before its root and sandbox go.
    e2e::SandboxProcess sandbox;
    TillRoot root;
    e2e::PosHostSession session;
};

// A row of a session test run with one choice off and on (the confirmation
// mode, the sandbox's string ids): its name and the choice.
struct OnOffRow {
    const char *name;
    bool on;
};

class OnOffSessionTest : public SessionTest, public ::testing::WithParamInterface<OnOffRow> {};

inline const OnOffRow confirmationModes[] = {{"ConfirmOff", false}, {"ConfirmOn", true}};
