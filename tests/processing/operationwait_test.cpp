/*
 * Checks the pause kept between two operations, first as pure arithmetic on given times, then by
 * really sleeping. The table feeds microsecondsToWait fixed timestamps, so its results are exact.
 * The later tests record a time with setLastOperationTime, call waitBeforeNextOperation and
 * measure the blocked time against loose bounds. The last one brackets the recorded time between
 * two readings of the monotonic clock.
 */
#include "basicprocessingundertest.h"
#include "rowname.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

struct WaitCase {
    const char *name;
    int seconds;
    timespec last;
    timespec now;
    qint64 expectedMicroseconds;
};

class WaitComputation : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitComputation, GivesTheRemainingMicroseconds) {
    const WaitCase &c = GetParam();
    EXPECT_EQ(BasicProcessingUnderTest::microsecondsToWait(c.seconds, c.last, c.now),
              c.expectedMicroseconds);
}

// For partlyElapsed the wait ends at 100.25 + 5 = 105.25 s, so at 102 s there are 3250000
// microseconds left. In truncatesTowardZero the 1500 ns gone by count as 1 microsecond, which
// leaves 999999. 2148 s is 2148000000 microseconds, just above the signed 32-bit maximum of
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitComputation,
    ::testing::Values(
        WaitCase{"zeroInterval", 0, {100, 0}, {100, 0}, 0},
        WaitCase{"negativeInterval", -3, {100, 0}, {100, 0}, 0},
        WaitCase{"nothingRecorded", 5, {0, 0}, {100, 0}, 0},
        WaitCase{"negativeRecord", 5, {-1, 0}, {100, 0}, 0},
        WaitCase{"fullIntervalLeft", 5, {100, 0}, {100, 0}, 5000000},
        WaitCase{"partlyElapsed", 5, {100, 250000000}, {102, 0}, 3250000},
        WaitCase{"alreadyPassed", 5, {100, 0}, {106, 0}, 0},
        WaitCase{"justPassedInSameSecond", 5, {100, 400}, {105, 500}, 0},
        WaitCase{"exactlyNow", 5, {100, 400}, {105, 400}, 0},
        WaitCase{"lessThanASecondLeft", 5, {100, 900000000}, {105, 100000000}, 800000},
        WaitCase{"truncatesTowardZero", 1, {100, 0}, {100, 1500}, 999999},
        WaitCase{"justOverTheOld32BitLimit", 2148, {100, 0}, {100, 0}, 2148000000LL},
        WaitCase{"hourLong", 3600, {100, 0}, {100, 0}, 3600000000LL},
        WaitCase{"largestInterval", INT_MAX, {100, 0}, {100, 0}, qint64(INT_MAX) * 1000000}),
    RowName());

// A wait that should not happen is asked for a minute, so that it shows far
// above this bound; the bound itself only guards against a hang, so that a
// busy machine never fails a wait that was right.
constexpr qint64 returnsAtOnceGuardMs = 20000;
constexpr int intervalNotToBeWaitedSeconds = 60;

qint64 millisecondsSpentIn(const BasicProcessingUnderTest &processing, int seconds) {
    QElapsedTimer timer;
    timer.start();
    processing.waitBeforeNextOperation(seconds);
    return timer.elapsed();
}

// Two seconds: more than one piece of the sleep, so a wait that ends after
// its first piece shows; the upper bound is a coarse guard against a wait
// that never ends, several times the interval.
TEST(WaitBeforeNextOperation, WaitsForTheIntervalAfterTheLastOperation) {
    BasicProcessingUnderTest processing;
    processing.setLastOperationTime();
    const qint64 spent = millisecondsSpentIn(processing, 2);
    // The timer starts after the time was recorded, so slightly less than 2000 ms may be measured.
    EXPECT_GE(spent, 1900);
    EXPECT_LT(spent, 4 * 2000);
}

// The empty body matters: SIGUSR1 by default ends the process, and an ignored signal would not
// interrupt a sleep.
void takeSignal(int) {}

TEST(WaitBeforeNextOperation, ASignalEndsTheWaitEarly) {
    struct sigaction handler = {};
    handler.sa_handler = takeSignal;
    sigemptyset(&handler.sa_mask);
    struct sigaction saved = {};
    ASSERT_EQ(sigaction(SIGUSR1, &handler, &saved), 0);

    BasicProcessingUnderTest processing;
    processing.setLastOperationTime();
    // Taken here because inside the lambda pthread_self would name the signalling thread, not the
    // one that sleeps.
    const pthread_t waiter = pthread_self();
    std::thread signaller([waiter] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pthread_kill(waiter, SIGUSR1);
    });
    const qint64 spent = millisecondsSpentIn(processing, intervalNotToBeWaitedSeconds);
    // Joined before the old action is restored, so that the signal cannot arrive once the handler
    // is gone.
    signaller.join();
    sigaction(SIGUSR1, &saved, nullptr);

    // The lower bound shows that the wait had begun and was cut short by the signal sent after 300
    // ms.
    EXPECT_GE(spent, 250);
    EXPECT_LT(spent, returnsAtOnceGuardMs);
}

TEST(WaitBeforeNextOperation, ReturnsAtOnceWithoutARecordedOperation) {
    BasicProcessingUnderTest processing;
    EXPECT_LT(millisecondsSpentIn(processing, intervalNotToBeWaitedSeconds), returnsAtOnceGuardMs);
}

TEST(WaitBeforeNextOperation, ReturnsAtOnceForNonPositiveIntervals) {
    BasicProcessingUnderTest processing;
    processing.setLastOperationTime();
    EXPECT_LT(millisecondsSpentIn(processing, 0), returnsAtOnceGuardMs);
    EXPECT_LT(millisecondsSpentIn(processing, -3), returnsAtOnceGuardMs);
}

TEST(WaitBeforeNextOperation, ReturnsAtOnceWhenTheIntervalHasPassed) {
    BasicProcessingUnderTest processing;
    processing.setLastOperationTime();
    // Moves the record 61 s back instead of sleeping through the interval.
    processing.lastOperationTime.tv_sec -= intervalNotToBeWaitedSeconds + 1;
    // A record at or below zero counts as none, and the wait would then return at once for the
    // wrong reason.
    ASSERT_GT(processing.lastOperationTime.tv_sec, 0);
    EXPECT_LT(millisecondsSpentIn(processing, intervalNotToBeWaitedSeconds), returnsAtOnceGuardMs);
}

TEST(WaitBeforeNextOperation, RecordsTheMonotonicClock) {
    BasicProcessingUnderTest processing;
    timespec before{0, 0};
    clock_gettime(CLOCK_MONOTONIC, &before);
    processing.setLastOperationTime();
    timespec after{0, 0};
    clock_gettime(CLOCK_MONOTONIC, &after);
    // Widened before multiplying, so that seconds and nanoseconds compare as one 64-bit number.
    const auto nanos = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    EXPECT_GE(nanos(processing.lastOperationTime), nanos(before));
    EXPECT_LE(nanos(processing.lastOperationTime), nanos(after));
}

} // namespace
