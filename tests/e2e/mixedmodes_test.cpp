// The service keeps one confirmation mode per service id, shared by every till
// of that service and set by whichever till switched it last; the sandbox,
// which serves one service id, does the same. A till with confirmMode=false
// then takes a payment that nobody confirms, is told success and the money
// never moves. The wire gives the plugin nothing to see this by, so the
// settings must not mix modes; this test pins what happens when they do, so
// that a change cannot make it worse unnoticed.

#include "e2e.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr int confirmWindowSeconds = 3;

class Till {
public:
    bool start(const SandboxProcess &sandbox, bool confirmMode) {
        return root.writeSettings(sandbox.pluginSettings(confirmMode)) &&
               session.start(root.path());
    }

    QJsonObject pay(qint32 sum) {
        return session.send(payLine(sum, freshToken(), "CB-1")).value_or(QJsonObject());
    }

    PosHostSession session;

private:
    TillRoot root;
};

QString stateOf(const SandboxProcess &sandbox, const QString &id) {
    const auto payment = sandbox.payment(id);
    return payment ? payment->value("state").toString() : QStringLiteral("missing");
}

// Requests to this path under the service's base path.
int requestsTo(const SandboxProcess &sandbox, const QString &path) {
    const QString full = QUrl(sandbox.url()).path() + path;
    int count = 0;
    for (const QJsonValue &request :
         sandbox.requests().value_or(QJsonObject()).value("requests").toArray())
        count += request.toObject().value("path").toString() == full;
    return count;
}

TEST(MixedConfirmationModes, ATillWithoutConfirmationIsToldSuccessForAPaymentLeftPending) {
    SandboxOptions options;
    options.extraArguments = QStringList{"--confirm-window", QString::number(confirmWindowSeconds)};
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start(options)) << qPrintable(sandbox.error());

    Till tillB;
    ASSERT_TRUE(tillB.start(sandbox, false));
    const QJsonObject firstOfB = tillB.pay(1100);
    ASSERT_TRUE(firstOfB.value("success").toBool());
    EXPECT_EQ(sandbox.ledger().value_or(QJsonObject()).value("confirmation_mode"), "off");

    Till tillA;
    ASSERT_TRUE(tillA.start(sandbox, true));
    const QJsonObject firstOfA = tillA.pay(2200);
    ASSERT_TRUE(firstOfA.value("success").toBool());
    EXPECT_EQ(sandbox.ledger().value_or(QJsonObject()).value("confirmation_mode"), "on");

    // B set the mode once, when it started; it neither sets it again nor confirms.
    const QJsonObject secondOfB = tillB.pay(3300);
    const QString pendingId = secondOfB.value("rrn").toString();
    EXPECT_TRUE(secondOfB.value("success").toBool()) << "the hazard: B is told success";
    EXPECT_FALSE(pendingId.isEmpty());
    EXPECT_EQ(stateOf(sandbox, pendingId), "pending");
    EXPECT_EQ(requestsTo(sandbox, "click_pass/confirmation/77"), 2) << "one switch per till";
    EXPECT_EQ(requestsTo(sandbox, "click_pass/confirm"), 1) << "A's payment alone";

    // Nobody confirms it: it expires, and the merchant is never paid for that sale.
    QElapsedTimer waited;
    waited.start();
    while (stateOf(sandbox, pendingId) == "pending" &&
           waited.elapsed() < 4 * 1000 * confirmWindowSeconds)
        QThread::msleep(100);
    EXPECT_EQ(stateOf(sandbox, pendingId), "expired");
    EXPECT_EQ(stateOf(sandbox, firstOfB.value("rrn").toString()), "confirmed");
    EXPECT_EQ(stateOf(sandbox, firstOfA.value("rrn").toString()), "confirmed");
    EXPECT_EQ(tillA.session.finish(), 0);
    EXPECT_EQ(tillB.session.finish(), 0);
}

} // namespace
