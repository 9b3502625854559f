/*
 * Tests the Log4Qt classes from the call on a logger to the event an appender receives. Loggers
 * are fetched by name from LogManager, which also holds the threshold and the appenders for the
 * whole process. Because that state is shared, the fixture saves the threshold before each test
 * and puts it back afterwards. LogCapture listens from its construction to the end of its scope,
 * so where it is declared decides which events it sees.
 */
#include "log4qt/logmanager.h"
#include "logcapture.h"
#include "rowname.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log4Qt::Level;
using Log4Qt::LogManager;

// Keeps the console quiet and the threshold as the test found it.
class Log4QtCapture : public ::testing::Test {
protected:
    void SetUp() override {
        savedThreshold = LogManager::threshold();
        LogManager::setConsoleEnabled(false);
    }
    // Runs even when an ASSERT has ended the test body early, so a changed threshold does not leak
    // into the next test.
    void TearDown() override {
        LogManager::setThreshold(savedThreshold);
        LogManager::setConsoleEnabled(true);
    }

    // One letter per level, from lowest to highest, so the list of captured messages shows at once
    // which levels came through and in what order.
    static void logAtEveryLevel(Log4Qt::Logger *logger) {
        logger->debug(QStringLiteral("d"));
        logger->info(QStringLiteral("i"));
        logger->warn(QStringLiteral("w"));
        logger->error(QStringLiteral("e"));
    }

    Level savedThreshold;
};

TEST(Log4QtLevel, NamesBothWays) {
    const struct {
        const char *name;
        Level::Value value;
    } cases[] = {{"DEBUG", Level::DEBUG_INT}, {"INFO", Level::INFO_INT}, {"WARN", Level::WARN_INT},
                 {"ERROR", Level::ERROR_INT}, {"OFF", Level::OFF_INT},   {"ALL", Level::ALL_INT}};
    for (const auto &c : cases) {
        bool ok = false;
        // The name is passed in lower case, while toString must give upper case: reading ignores
        // case, writing does not vary.
        EXPECT_EQ(Level::fromString(QString::fromLatin1(c.name).toLower(), &ok).toInt(), c.value);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(Level(c.value).toString(), QString::fromLatin1(c.name));
    }
    // Starts as true, so the check passes only if fromString itself writes false for an unknown
    // name.
    bool ok = true;
    Level::fromString(QStringLiteral("verbose"), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(Log4QtCapture, OneLoggerPerNameForTheProcess) {
    Log4Qt::Logger *first = LogManager::logger(QStringLiteral("clickpass"));
    EXPECT_EQ(LogManager::logger(QStringLiteral("clickpass"), QString()), first);
    // One name is the beginning of the other, yet they must be two loggers: the whole name counts.
    EXPECT_NE(LogManager::logger(QStringLiteral("clickpassprocessing")), first);
    EXPECT_EQ(first->name(), QStringLiteral("clickpass"));
}

TEST_F(Log4QtCapture, AppenderReceivesLevelLoggerAndText) {
    LogCapture capture;
    // Without this, a higher threshold left in the process could drop the debug event.
    LogManager::setThreshold(Level::ALL_INT);
    logAtEveryLevel(LogManager::logger(QStringLiteral("test.levels")));
    // Stops the test on a wrong count, since the lines below index up to events[3].
    ASSERT_EQ(capture.events.size(), 4u);
    EXPECT_EQ(capture.messages(QStringLiteral("test.levels")), QStringList({"d", "i", "w", "e"}));
    EXPECT_EQ(capture.events[0].level, Level(Level::DEBUG_INT));
    EXPECT_EQ(capture.events[3].level, Level(Level::ERROR_INT));
    EXPECT_EQ(capture.events[1].loggerName, QStringLiteral("test.levels"));
    EXPECT_TRUE(capture.events[2].timeStamp.isValid());
}

TEST_F(Log4QtCapture, ArgumentReplacesPlaceholder) {
    LogCapture capture;
    Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.arg"));
    // No threshold is set here, so the info event arrives only if the one already in force lets it
    // through. The same holds for the tests below that log with info and set none.
    logger->info(QStringLiteral("Сумма оплаты: %1"), QStringLiteral("123.45"));
    logger->error(QStringLiteral("Код: %1"), QStringLiteral("-5 %1"));
    EXPECT_EQ(capture.messages(),
              QStringList({QStringLiteral("Сумма оплаты: 123.45"), QStringLiteral("Код: -5 %1")}))
        << "a placeholder in the argument stays as it is";
}

struct ThresholdCase {
    Level::Value threshold;
    // The letters from logAtEveryLevel that must still arrive, in order.
    QStringList passed;

    std::string name() const { return Level(threshold).toString().toStdString(); }
};

class Log4QtThreshold : public Log4QtCapture,
                        public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Log4QtThreshold, DropsEventsBelowIt) {
    LogCapture capture;
    LogManager::setThreshold(GetParam().threshold);
    Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.threshold"));
    logAtEveryLevel(logger);
    EXPECT_EQ(capture.messages(), GetParam().passed);
    // isEnabledFor must agree with what was delivered: at WARN the list holds "w" and the answer
    // is true, at ERROR it does not and the answer is false.
    EXPECT_EQ(logger->isEnabledFor(Level::WARN_INT), GetParam().passed.contains("w"));
}

// The threshold itself still passes: WARN lets "w" and "e" through. OFF stops even errors.
INSTANTIATE_TEST_SUITE_P(Levels, Log4QtThreshold,
                         ::testing::Values(ThresholdCase{Level::ALL_INT, {"d", "i", "w", "e"}},
                                           ThresholdCase{Level::DEBUG_INT, {"d", "i", "w", "e"}},
                                           ThresholdCase{Level::INFO_INT, {"i", "w", "e"}},
                                           ThresholdCase{Level::WARN_INT, {"w", "e"}},
                                           ThresholdCase{Level::ERROR_INT, {"e"}},
                                           ThresholdCase{Level::OFF_INT, {}}),
                         RowName());

TEST_F(Log4QtCapture, RemovedAppenderHearsNothingMore) {
    LogCapture kept;
    Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.remove"));
    {
        // Leaves scope before the second message, which must then reach only the capture that is
        // still alive.
        LogCapture gone;
        logger->info(QStringLiteral("first"));
        EXPECT_EQ(gone.messages(), QStringList({"first"}));
    }
    logger->info(QStringLiteral("second"));
    EXPECT_EQ(kept.messages(), QStringList({"first", "second"}));
}

// An appender that removes itself while being called must not upset delivery.
class SelfRemovingAppender : public Log4Qt::Appender {
public:
    void append(const Log4Qt::LoggingEvent &) override {
        ++calls;
        // Changes the set of appenders in the middle of a delivery. A loop over the live list, or
        // a non-recursive lock held during the call, would break here.
        LogManager::removeAppender(this);
    }
    int calls = 0;
};

TEST_F(Log4QtCapture, AppenderMayRemoveItselfWhileCalled) {
    SelfRemovingAppender once;
    LogManager::addAppender(&once);
    // Added after the self-removing appender, so it would miss "one" if the removal made delivery
    // skip the next in line.
    LogCapture after;
    Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.self"));
    logger->info(QStringLiteral("one"));
    logger->info(QStringLiteral("two"));
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(after.messages(), QStringList({"one", "two"}));
}

TEST_F(Log4QtCapture, ThreadsShareLoggersAndLoseNoEvents) {
    LogCapture capture;
    constexpr int threadCount = 8;
    constexpr int perThread = 200;
    std::vector<std::unique_ptr<QThread>> threads;
    // Counted in the threads but checked only after they have ended; atomic because all eight may
    // add to it at once.
    std::atomic<int> mismatches{0};
    Log4Qt::Logger *expected = LogManager::logger(QStringLiteral("test.threads"));
    for (int t = 0; t < threadCount; ++t) {
        // Captures the test's locals by reference, which holds only because every thread is waited
        // for before they go out of scope.
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < perThread; ++i) {
                Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.threads"));
                if (logger != expected)
                    ++mismatches;
                logger->info(QStringLiteral("n%1"), QString::number(i));
            }
        }));
        threads.back()->start();
    }
    // Must come before the checks: the events may be read only when no thread can still add to
    // them, and a QThread must not be destroyed while running.
    for (auto &thread : threads)
        thread->wait();
    EXPECT_EQ(mismatches.load(), 0);
    // 8 threads times 200 messages make 1600 events; a lost append would leave fewer.
    EXPECT_EQ(capture.events.size(), static_cast<size_t>(threadCount * perThread));
}

} // namespace
