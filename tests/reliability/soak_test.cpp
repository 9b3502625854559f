// A working day in one pos-host session: ten thousand payments with
// confirmation, a fiscal delivery for each and a cancel every hundredth.
// CLICKPASS_SOAK_PAYMENTS sets a smaller day where every instruction is
// emulated; the count run is printed with the result.

#include "e2e.h"
#include "expectedamount.h"
#include "ledgeragreement.h"
#include "residentmemory.h"
#include "secretscan.h"
#include "till.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace reliability;

namespace {

constexpr int defaultPayments = 10000;
const QString memoryFolder = QStringLiteral("/dev/shm");
constexpr int memoryBaselineAt = 1000;
constexpr int cancelEvery = 100;
constexpr qint64 allowedGrowthKiB = 2048;
// Generous: an answer's time is not what this test judges.
constexpr int replyWaitMs = 60000;
// A run gone wrong stops early rather than grinding through every line.
constexpr int failuresBeforeGivingUp = 20;

// Past the memory baseline by at least as much again, so that growth is seen.
int paymentsToRun() {
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("CLICKPASS_SOAK_PAYMENTS", &ok);
    return ok ? std::max(wanted, 2 * memoryBaselineAt) : defaultPayments;
}

TEST(Soak, TenThousandPaymentsInOneSessionKeepTheLedgerAndTheMemory) {
    const int payments = paymentsToRun();
    e2e::SandboxOptions options;
    options.extraArguments = QStringList{"--confirm-window", "86400"};
    e2e::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start(options)) << qPrintable(sandbox.error());
    // The till root in memory where there is one: every payment's journal
    // writes run in full, only their syncs cost nothing, so that the day is
    // about memory and agreement; bench_payment_journal measures the disk.
    const bool inMemory = QFileInfo(memoryFolder).isDir() && QFileInfo(memoryFolder).isWritable();
    TillRoot root(inMemory ? memoryFolder : QDir::tempPath());
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));
    e2e::PosHostSession session;
    ASSERT_TRUE(session.start(root.path(), {"--log-level", "debug"}))
        << qPrintable(session.error());
    Till till(session);

    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    int cancels = 0;
    std::optional<qint64> baselineKiB;
    for (int index = 1; index <= payments && failures < failuresBeforeGivingUp; ++index) {
        const qint32 sum = 100 + index % 9900;
        const Reply paid = till.pay(sum, replyWaitMs);
        if (!paid.succeeded()) {
            ++failures;
            ADD_FAILURE() << "payment " << index << ": " << qPrintable(paid.text());
            continue;
        }
        const QString qr =
            QString("t=20240115T1030&s=%1&i=%2").arg(expectedAmountText(sum)).arg(index);
        const Reply delivered = till.deliver(paid.rrn(), qr, replyWaitMs);
        if (!delivered.succeeded()) {
            ++failures;
            ADD_FAILURE() << "fiscal data " << index << ": " << qPrintable(delivered.text());
        }
        if (index % cancelEvery == 0) {
            ++cancels;
            const Reply cancelled = till.cancel(paid.rrn(), replyWaitMs);
            if (!cancelled.succeeded()) {
                ++failures;
                ADD_FAILURE() << "cancel " << index << ": " << qPrintable(cancelled.text());
            }
        }
        if (index == memoryBaselineAt)
            baselineKiB = residentKiB(session.pid());
    }
    const std::optional<qint64> finalKiB = residentKiB(session.pid());
    const qint64 seconds = clock.elapsed() / 1000;

    const auto ledger = sandbox.payments();
    ASSERT_TRUE(ledger) << "the ledger could not be read, so no payment is counted as lost: "
                        << qPrintable(sandbox.readFailure());
    const QStringList disagreements = ledgerDisagreements(*ledger, till.record());
    const QByteArray log = session.standardError();
    const QStringList leaks =
        secretsIn(log + till.replies() + sandbox.standardOutput() + sandbox.standardError(),
                  {options.secretKey, till.tokens()});

    std::cout << "soak: till root in " << qPrintable(inMemory ? memoryFolder : QDir::tempPath())
              << "\n"
              << "soak: " << payments << " payments run"
              << (payments == defaultPayments ? "" : " (CLICKPASS_SOAK_PAYMENTS)") << ", "
              << till.record().paid.size() << " paid, " << cancels << " cancels, "
              << till.record().delivered.size() << " fiscal deliveries in " << seconds
              << " s; unexpected failures: " << failures << "\n"
              << "soak: pos-host VmRSS after " << memoryBaselineAt
              << " payments: " << baselineKiB.value_or(-1) << " KiB, after " << payments << ": "
              << finalKiB.value_or(-1) << " KiB, growth "
              << finalKiB.value_or(0) - baselineKiB.value_or(0) << " KiB (allowed "
              << allowedGrowthKiB << ")\n"
              << "soak: ledger holds " << ledger->size() << " payments, " << disagreements.size()
              << " disagreements with the host's answers" << std::endl;

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ledger->size(), payments);
    for (const QString &problem : disagreements.mid(0, 20))
        ADD_FAILURE() << qPrintable(problem);
    EXPECT_EQ(leaks, QStringList());
    ASSERT_TRUE(baselineKiB.has_value());
    ASSERT_TRUE(finalKiB.has_value());
    EXPECT_LE(*finalKiB - *baselineKiB, allowedGrowthKiB);
    EXPECT_EQ(session.finish(), 0);
}

} // namespace
