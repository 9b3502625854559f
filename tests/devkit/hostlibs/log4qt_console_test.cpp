/*
 * Checks what the logger writes to standard error: one stamped UTF-8 line per call, control
 * characters escaped, silence when the level is too low or the console is off, and whole lines
 * from many threads. Each test starts a StderrCapture, logs through LogManager and then calls
 * finish(), whose bytes it examines. The threshold and the console switch are shared by the whole
 * process, so the fixture sets both before a test; afterwards it restores the threshold and turns
 * the console on.
 */
#include "log4qt/logmanager.h"
#include "logcapture.h"
#include "rowname.h"
#include "stderrcapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <memory>
#include <vector>

namespace {

using Log4Qt::Level;
using Log4Qt::LogManager;

class Log4QtConsole : public ::testing::Test {
protected:
    void SetUp() override {
        savedThreshold = LogManager::threshold();
        // CLICKPASS_LOG_LEVEL can give the process another initial threshold, so the tests set
        // their own. It is saved first, or TearDown would have nothing to go back to.
        LogManager::setThreshold(Level::ALL_INT);
        LogManager::setConsoleEnabled(true);
    }
    void TearDown() override {
        LogManager::setThreshold(savedThreshold);
        // This is a fixed value, not a saved one. It undoes the test that leaves the console
        // switched off.
        LogManager::setConsoleEnabled(true);
    }

    // Splits captured output into lines without their ends. The last newline is cut first, since
    // split would otherwise add an empty entry: "a\nb\n" gives two lines, not three. Empty output
    // fails the check, so a test that expects silence must look at the bytes itself.
    static QStringList linesOf(const QByteArray &output) {
        QString text = QString::fromUtf8(output);
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    Level savedThreshold;
};

// Matches a date, a T and a time with milliseconds. It has no anchors, so callers put ^ before it;
// as they go on with a space, a stamp with a zone suffix would not match.
const QString timePattern = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

TEST_F(Log4QtConsole, OneUtf8LinePerCall) {
    StderrCapture capture;
    Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("clickpass"));
    logger->info(QStringLiteral("Режим подтверждения: %1"), QStringLiteral("включен"));
    // With no argument passed, the %1 is plain text and must come out as written.
    logger->error(QStringLiteral("literal %1 stays"));
    const QStringList lines = linesOf(capture.finish());
    ASSERT_EQ(lines.size(), 2);
    // The level fills five columns: INFO is followed by two spaces, ERROR by one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + timePattern +
                                   QStringLiteral(" INFO  clickpass - Режим подтверждения: "
                                                  "включен$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + timePattern +
                                   QStringLiteral(" ERROR clickpass - literal %1 stays$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
}

// A text from outside (a server's note) must not be able to start a line of its own.
TEST_F(Log4QtConsole, LineBreaksInTheTextAreEscaped) {
    StderrCapture capture;
    LogManager::logger(QStringLiteral("test.breaks"))
        ->warn(QStringLiteral("note: %1"), QStringLiteral("a\r\nFAKE ERROR x - y\nb"));
    const QStringList lines = linesOf(capture.finish());
    // Left raw, the two line feeds in the argument would make three lines here, the second
    // starting with FAKE.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("note: a\\r\\nFAKE ERROR x - y\\nb")))
        << lines[0].toStdString();
}

struct ControlCase {
    const char *name;
    QString raw;
    QString shown;
};

// The parameter comes from WithParamInterface because Log4QtConsole is already a Test;
// TestWithParam would add a second Test base.
class Log4QtConsoleControl : public Log4QtConsole,
                             public ::testing::WithParamInterface<ControlCase> {};

// A service's note or a host's rrn must not steer the terminal: every control
// character reaches the console visibly escaped, and appenders still get the text as it was.
TEST_P(Log4QtConsoleControl, IsWrittenVisiblyEscaped) {
    const ControlCase &c = GetParam();
    LogCapture appended;
    StderrCapture capture;
    // The letters and brackets around raw show that its neighbours survive and that nothing is
    // trimmed.
    LogManager::logger(QStringLiteral("test.controls"))
        ->warn(QStringLiteral("note: <%1>"), QStringLiteral("a") + c.raw + QStringLiteral("b"));
    const QStringList lines = linesOf(capture.finish());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" WARN  test.controls - note: <a") + c.shown +
                                  QStringLiteral("b>")))
        << lines[0].toStdString();
    // The appender must hold the raw characters of the same call, so escaping may happen only on
    // the way to the console, not in the message itself.
    ASSERT_EQ(appended.messages(QStringLiteral("test.controls")).size(), 1);
    EXPECT_EQ(appended.messages(QStringLiteral("test.controls"))[0],
              QStringLiteral("note: <a") + c.raw + QStringLiteral("b>"));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Log4QtConsoleControl,
    ::testing::Values(
        ControlCase{"carriageReturn", QStringLiteral("\r"), QStringLiteral("\\r")},
        ControlCase{"lineFeed", QStringLiteral("\n"), QStringLiteral("\\n")},
        ControlCase{"tab", QStringLiteral("\t"), QStringLiteral("\\t")},
        ControlCase{"nul", QString(QChar(0)), QStringLiteral("\\x00")},
        ControlCase{"bell", QStringLiteral("\a"), QStringLiteral("\\x07")},
        ControlCase{"backspace", QStringLiteral("\b"), QStringLiteral("\\x08")},
        ControlCase{"verticalTab", QStringLiteral("\v"), QStringLiteral("\\x0b")},
        ControlCase{"formFeed", QStringLiteral("\f"), QStringLiteral("\\x0c")},
        ControlCase{"clearScreen", QStringLiteral("\x1b[2J"), QStringLiteral("\\x1b[2J")},
        ControlCase{"unitSeparator", QStringLiteral("\x1f"), QStringLiteral("\\x1f")},
        ControlCase{"delete", QStringLiteral("\x7f"), QStringLiteral("\\x7f")},
        ControlCase{"firstC1", QString(QChar(0x80)), QStringLiteral("\\u0080")},
        ControlCase{"nextLine", QString(QChar(0x85)), QStringLiteral("\\u0085")},
        ControlCase{"controlSequenceIntroducer", QString(QChar(0x9B)) + QStringLiteral("2J"),
                    QStringLiteral("\\u009b2J")},
        ControlCase{"lastC1", QString(QChar(0x9F)), QStringLiteral("\\u009f")},
        ControlCase{"lineSeparator", QString(QChar(0x2028)), QStringLiteral("\\u2028")},
        ControlCase{"paragraphSeparator", QString(QChar(0x2029)), QStringLiteral("\\u2029")},
        ControlCase{"rightToLeftOverride", QString(QChar(0x202E)) + QStringLiteral("0001"),
                    QStringLiteral("\\u202e0001")},
        ControlCase{"leftToRightIsolate", QString(QChar(0x2066)), QStringLiteral("\\u2066")},
        ControlCase{"zeroWidthSpace", QString(QChar(0x200B)), QStringLiteral("\\u200b")},
        ControlCase{"tagLatinSmallA", QString::fromUtf8("\xf3\xa0\x81\xa1"),
                    QStringLiteral("\\U000e0061")},
        ControlCase{"printableNeighbours", QStringLiteral(" ~") + QChar(0xA0) + QStringLiteral("ё"),
                    QStringLiteral(" ~") + QChar(0xA0) + QStringLiteral("ё")}),
    RowName());

TEST_F(Log4QtConsole, BelowThresholdOrDisabledWritesNothing) {
    StderrCapture capture;
    Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.quiet"));
    LogManager::setThreshold(Level::ERROR_INT);
    logger->warn(QStringLiteral("dropped"));
    // With the threshold open again, only the console switch can hold back the next error.
    LogManager::setThreshold(Level::ALL_INT);
    LogManager::setConsoleEnabled(false);
    logger->error(QStringLiteral("not on the console"));
    EXPECT_TRUE(capture.finish().isEmpty());
}

TEST_F(Log4QtConsole, LinesFromManyThreadsStayWhole) {
    StderrCapture capture;
    constexpr int threadCount = 6;
    constexpr int perThread = 150;
    const QString payload(300, QLatin1Char('x'));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The number t is copied because the loop changes it while threads run. The payload is
        // shared by reference and must outlive the threads, which the wait below ensures.
        threads.emplace_back(QThread::create([&payload, t] {
            Log4Qt::Logger *logger = LogManager::logger(QStringLiteral("test.t%1").arg(t));
            for (int i = 0; i < perThread; ++i)
                logger->info(QStringLiteral("%1 end"), payload);
        }));
        threads.back()->start();
    }
    // All threads must end before finish(), or some of the 6 * 150 = 900 lines could miss the
    // capture.
    for (auto &thread : threads)
        thread->wait();
    const QStringList lines = linesOf(capture.finish());
    ASSERT_EQ(lines.size(), threadCount * perThread);
    // The \d allows one digit, so the pattern fits at most ten threads.
    const QRegularExpression whole(QStringLiteral("^") + timePattern +
                                   QStringLiteral(" INFO  test\\.t\\d - x{300} end$"));
    for (const QString &line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

} // namespace
