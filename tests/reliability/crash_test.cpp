// The host process killed with SIGKILL, as a power cut does, at each phase of
// a payment, then started again on the same till root for one more payment:
// the sale taken again with a new token, as a cashier would. The sandbox holds
// the request or its reply ("delay") to widen the windows at the service.
// Afterwards no sale that no host call returned as success may hold a charge,
// except, with confirmation off, one whose reply never reached the plugin: no
// id was ever known to it. A kill after the plugin's answer was made (its
// journal record cleared) and before the host printed it is counted apart.

#include "e2e.h"
#include "journalreplay.h"
#include "openconnection.h"
#include "rowname.h"
#include "till.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

using namespace reliability;

namespace {

constexpr int killsPerCase = 5;
constexpr int timeoutSeconds = 5;
// Bounds on waiting for an event, so that a fault fails instead of hanging.
constexpr int eventWaitMs = 30000;
constexpr int replyWaitMs = 4 * timeoutSeconds * 1000 + 10000;
// A held request or reply waits this long at most; the host's death ends it first.
constexpr int holdMs = 60000;
constexpr qint32 killedSum = 1000;
constexpr qint32 retakenSum = 2000;

// When the host is killed.
enum class Kill {
    // The staged request (or its reply) is held at the service.
    WhileHeld,
    // The plugin has read the staged request's whole reply: the host closed its
    // connection. Its answer may or may not be out yet.
    ReplyRead,
    // The plugin has read the payment's reply and its journal holds the
    // payment's id; where the till keeps no journal, once it answered.
    IdRecorded,
    // The host printed its answer.
    AfterAnswer,
};

struct CrashCase {
    const char *phase;
    bool confirmMode;
    // The request the phase is about, as the sandbox names it, and its URL path.
    const char *request;
    const char *path;
    // For WhileHeld: the delay's "when".
    const char *when;
    Kill kill;
    // False where no till can know the sale: its payment reply never reached the plugin.
    bool guarded;

    std::string name() const {
        return std::string(confirmMode ? "confirmOn_" : "confirmOff_") + phase;
    }
};

const char *const paymentPath = "/v2/merchant/click_pass/payment";
const char *const confirmPath = "/v2/merchant/click_pass/confirm";

const CrashCase crashCases[] = {
    {"paymentRequestOut", true, "payment", paymentPath, "before", Kill::WhileHeld, true},
    {"beforeTheConfirmation", true, "payment", paymentPath, "after", Kill::WhileHeld, true},
    {"confirmationSentNotActed", true, "payment_confirm", confirmPath, "before", Kill::WhileHeld,
     true},
    {"confirmationDoneReplyNotAtHost", true, "payment_confirm", confirmPath, "after",
     Kill::WhileHeld, true},
    {"confirmationReplyRead", true, "payment_confirm", confirmPath, "", Kill::ReplyRead, true},
    {"afterTheAnswer", true, "payment_confirm", confirmPath, "", Kill::AfterAnswer, true},
    {"paymentRequestOut", false, "payment", paymentPath, "before", Kill::WhileHeld, false},
    {"paymentDoneReplyNotAtHost", false, "payment", paymentPath, "after", Kill::WhileHeld, false},
    {"paymentReplyRead", false, "payment", paymentPath, "", Kill::IdRecorded, true},
    {"afterTheAnswer", false, "payment", paymentPath, "", Kill::AfterAnswer, true},
};

void PrintTo(const CrashCase &crashCase, std::ostream *out) {
    *out << crashCase.name();
}

class Crash : public ::testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
        PluginSettings settings = sandbox.pluginSettings(GetParam().confirmMode);
        settings.timeout = timeoutSeconds;
        ASSERT_TRUE(root.writeSettings(settings));
    }

    void startHost() {
        ASSERT_TRUE(session.start(root.path(), {"--log-level", "debug"}))
            << qPrintable(session.error());
    }

    // Waits, bounded, for a sandbox output line, past `from`, about the
    // case's request and with this text in its outcome; the line, or nothing.
    std::optional<QByteArray> waitForServiceLine(int from, const QString &text) const {
        const QByteArray path = QByteArray(GetParam().path) + " -> ";
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < eventWaitMs) {
            for (const QByteArray &line : sandbox.standardOutput().mid(from).split('\n')) {
                if (line.contains(path) && line.contains(text.toUtf8()))
                    return line;
            }
            QThread::msleep(1);
        }
        return std::nullopt;
    }

    // The case's request served, with the payment id its outcome names.
    std::optional<QString> waitForServedId(int from) const {
        const auto served =
            waitForServiceLine(from, GetParam().confirmMode ? "-> ok confirm " : "-> ok payment ");
        if (!served)
            return std::nullopt;
        static const QRegularExpression id(QStringLiteral("-> ok \\w+ (\\d+) "));
        return id.match(QString::fromUtf8(*served)).captured(1);
    }

    bool waitForReplyRead(int from) const {
        if (!waitForServedId(from))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (hasConnectionTo(session.pid(), sandbox.port())) {
            if (clock.elapsed() > eventWaitMs)
                return false;
        }
        return true;
    }

    enum class Journal { Absent, HoldsTheRecord, HoldsNoRecord };

    // Whether the plugin's journal holds a record of the payment (its lines
    // replayed): one whose host call has not returned.
    Journal journalRecordOf(const QString &id) const {
        QFile file(root.journalPath() + "/journal");
        if (!file.open(QIODevice::ReadOnly))
            return Journal::Absent;
        return heldRecordsOf(file.readAll(), id) > 0 ? Journal::HoldsTheRecord
                                                     : Journal::HoldsNoRecord;
    }

    bool waitForIdRecorded(int from) {
        const std::optional<QString> id = waitForServedId(from);
        if (!id || id->isEmpty())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < eventWaitMs) {
            if (journalRecordOf(*id) == Journal::HoldsTheRecord)
                return true;
            if (const auto answer = session.readReplyLine(1)) {
                noteAnswer(*answer);
                return true;
            }
        }
        return false;
    }

    // The payment of the round, once the service made it.
    QString paymentOfTheRound(int from) const {
        static const QRegularExpression made(
            QStringLiteral("click_pass/payment -> .*ok payment (\\d+) "));
        return made.match(QString::fromUtf8(sandbox.standardOutput().mid(from))).captured(1);
    }

    void stageHold() const {
        ASSERT_TRUE(sandbox.fault(QJsonObject{{"request", GetParam().request},
                                              {"fault", "delay"},
                                              {"when", GetParam().when},
                                              {"ms", holdMs}}));
    }

    QString heldOutcome() const {
        return GetParam().when == QString("before") ? "fault delay before: held up to"
                                                    : "then fault delay after: reply held up to";
    }

    // The held request's end, once the host's death let it go.
    QString releasedOutcome() const {
        return GetParam().when == QString("before") ? "after fault delay before, the client gone"
                                                    : "fault delay after: the client gone";
    }

    // One payment killed at the case's phase; its sale is noted if an answer told success.
    void killOnePayment(qint32 sum) {
        const int from = sandbox.standardOutput().size();
        const int answeredEarlier = answersBeforeTheKill;
        if (GetParam().kill == Kill::WhileHeld)
            stageHold();
        ASSERT_TRUE(session.writeLine(QJsonDocument(e2e::payLine(sum, e2e::freshToken(), "CB-1"))
                                          .toJson(QJsonDocument::Compact)));
        switch (GetParam().kill) {
        case Kill::WhileHeld:
            ASSERT_TRUE(waitForServiceLine(from, heldOutcome()).has_value())
                << sandbox.standardOutput().mid(from).constData();
            break;
        case Kill::ReplyRead:
            ASSERT_TRUE(waitForReplyRead(from)) << sandbox.standardOutput().mid(from).constData();
            break;
        case Kill::IdRecorded:
            ASSERT_TRUE(waitForIdRecorded(from)) << sandbox.standardOutput().mid(from).constData();
            break;
        case Kill::AfterAnswer: {
            const auto answer = session.readReplyLine(replyWaitMs);
            ASSERT_TRUE(answer.has_value()) << "no answer within " << replyWaitMs << " ms";
            noteAnswer(*answer);
            break;
        }
        }
        for (const QByteArray &line : session.kill())
            noteAnswer(line);
        if (GetParam().kill == Kill::WhileHeld) {
            ASSERT_TRUE(waitForServiceLine(from, releasedOutcome()).has_value())
                << sandbox.standardOutput().mid(from).constData();
        }
        if (answersBeforeTheKill == answeredEarlier)
            noteAnsweredByThePluginOnly(from);
    }

    void noteAnswer(const QByteArray &line) {
        ++answersBeforeTheKill;
        const Reply answer{e2e::parseObject(line)};
        if (answer.json && answer.json->value("success").toBool())
            toldSuccess.insert(answer.rrn());
    }

    // Killed after the plugin had read the reply and cleared its record, which
    // it does just before it answers, and before the host printed the answer:
    // the answer was made and died with the host, as any answer can between
    // the plugin's return and the host's own record of it.
    void noteAnsweredByThePluginOnly(int from) {
        const bool insideThePlugin =
            GetParam().kill == Kill::ReplyRead || GetParam().kill == Kill::IdRecorded;
        const QString id = paymentOfTheRound(from);
        if (insideThePlugin && journalRecordOf(id) == Journal::HoldsNoRecord)
            answeredByThePluginOnly.insert(id);
    }

    // Confirmed payments that no host call returned as success.
    QStringList chargesWithoutASale(const QJsonArray &payments) const {
        QStringList charged;
        for (const QJsonValue &entry : payments) {
            const QJsonObject payment = entry.toObject();
            if (payment.value("state").toString() == "confirmed" &&
                !toldSuccess.contains(payment.value("id").toString()))
                charged << payment.value("id").toString();
        }
        return charged;
    }

    // Sales that a host call returned as success and the service does not hold as charged.
    QStringList salesNotCharged() const {
        QStringList missing;
        for (const QString &id : toldSuccess) {
            const auto payment = sandbox.payment(id);
            if (!payment && !sandbox.readFailure().isEmpty())
                missing << id + " unread: " + sandbox.readFailure();
            else if (!payment || payment->value("state").toString() != "confirmed")
                missing << id + " " + payment.value_or(QJsonObject()).value("state").toString();
        }
        return missing;
    }

    e2e::SandboxProcess sandbox;
    TillRoot root;
    e2e::PosHostSession session;
    QSet<QString> toldSuccess;
    QSet<QString> answeredByThePluginOnly;
    int answersBeforeTheKill = 0;
};

TEST_P(Crash, NoSaleLeftChargedThatTheHostWasNeverToldOf) {
    for (int kill = 0; kill < killsPerCase; ++kill) {
        startHost();
        killOnePayment(killedSum + kill);
        if (HasFatalFailure())
            return;
        const std::optional<QJsonArray> unused = sandbox.forgetFaults();
        ASSERT_TRUE(unused.has_value());
        EXPECT_TRUE(unused->isEmpty());

        // Started again on the same root: the next call's own work comes after any recovery.
        startHost();
        Till till(session);
        const Reply retaken = till.pay(retakenSum + kill, replyWaitMs);
        EXPECT_TRUE(retaken.succeeded()) << qPrintable(retaken.text());
        for (const QString &id : till.record().paid.keys())
            toldSuccess.insert(id);
        EXPECT_EQ(session.finish(), 0) << session.standardError().constData();
    }

    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << "the ledger could not be read, so no charge is counted: "
                          << qPrintable(sandbox.readFailure());
    QStringList charged;
    int lostWithTheHost = 0;
    for (const QString &id : chargesWithoutASale(*payments)) {
        if (answeredByThePluginOnly.contains(id))
            ++lostWithTheHost;
        else
            charged << id;
    }
    std::cout << "crash: confirmMode " << (GetParam().confirmMode ? "on" : "off") << ", "
              << GetParam().phase << ": " << killsPerCase << " kills (" << answersBeforeTheKill
              << " after the host's answer), " << charged.size() << " charged without a sale"
              << (GetParam().guarded ? "" : " (no id reached the plugin)") << ", "
              << lostWithTheHost << " more whose answer the plugin had made, lost with the host"
              << std::endl;
    if (GetParam().guarded) {
        EXPECT_EQ(charged.join(' ').toStdString(), "") << "charged, no till told success";
    }
    EXPECT_EQ(salesNotCharged().join(", ").toStdString(), "") << "told success, not charged";
}

INSTANTIATE_TEST_SUITE_P(Phases, Crash, ::testing::ValuesIn(crashCases), RowName());

} // namespace
