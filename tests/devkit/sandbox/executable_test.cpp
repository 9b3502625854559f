/*
 * Runs the built sandbox executable as a child process and checks what shows only from outside:
 * its first line, its log, its exit codes and its reaction to signals. Tests that need a live
 * server start a SandboxProgram, take the address from its first line where they send requests,
 * then stop it and read the output it left. Runs that end by themselves go through runToEnd, which
 * hands back the exit code and both streams. Exit codes carry meaning here: 0 for a clean end, 1
 * when listening fails, 2 for a mistake on the command line. Many messages are matched word for
 * word, so rewording them in the program means changing them here too.
 */
#include "clickpassversion.h"
#include "httpcall.h"
#include "rawsocket.h"
#include "rowname.h"
#include "sandboxfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The real program, started on a free port.
class SandboxProgram {
public:
    // A failed ASSERT leaves the test before stop is reached, so a child that still runs is killed
    // and waited for here. After a normal stop the state is NotRunning and nothing is left to do.
    ~SandboxProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(60000);
        }
    }

    // Starts it and reads the first line; false when no line came in time.
    bool start(const QStringList &arguments,
               const QString &executable = QStringLiteral(SANDBOX_EXECUTABLE)) {
        process.start(executable, arguments);
        if (!process.waitForStarted(60000))
            return false;
        // Waits up to 600 times 100 ms, about a minute. One waitForReadyRead can return with half
        // a line, so the loop asks canReadLine and not merely whether bytes came.
        for (int i = 0; i < 600 && !process.canReadLine(); ++i)
            process.waitForReadyRead(100);
        // This takes the line out of the process's buffer, so a later read of standard output no
        // longer holds it.
        firstLine = QString::fromUtf8(process.readLine()).trimmed();
        return !firstLine.isEmpty();
    }

    // Stops it with the signal and returns its exit code, -1 when it did not end well.
    int stop(int signal) {
        kill(static_cast<pid_t>(process.processId()), signal);
        // A child that dies of the signal itself reports CrashExit and gives -1. An exit code of 0
        // therefore proves that the program caught the signal and ended on its own.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    // Call it after stop, so that the last lines are in, and keep the result: the reads empty the
    // buffers, and a second call would give back the first line alone. The newline trimmed from
    // firstLine is not put back.
    QString allOutput() {
        return firstLine + QString::fromUtf8(process.readAllStandardOutput()) +
               QString::fromUtf8(process.readAllStandardError());
    }

    QProcess process;
    QString firstLine;
};

// An exitCode of -1 with both texts empty stands for a run that did not start or did not end
// within a minute.
struct Finished {
    int exitCode;
    QString out;
    QString err;
};

// For command lines on which the program ends by itself; one that goes on to serve would be killed
// after the minute.
Finished runToEnd(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral(SANDBOX_EXECUTABLE), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(60000);
        return {-1, {}, {}};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The key file ends in a newline while makeAuth signs with the bare key, so the two agree only
// when the program leaves that newline out of the key.
TEST(SandboxProgram, ServesOnItsFirstLineAddressAndKeepsSecretsOutOfItsOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString keyPath = dir.filePath("key");
    QFile keyFile(keyPath);
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write("file-secret-123\n");
    // Closing writes out the buffered key before the child opens the file.
    keyFile.close();

    SandboxProgram program;
    // Port 0 lets the system pick a free port, which is why the address has to come from the first
    // line.
    ASSERT_TRUE(program.start({"--listen", "127.0.0.1:0", "--secret-key-file", keyPath,
                               "--base-path", "/api/v1", "--service-id", "5", "--merchant-user-id",
                               "42", "--string-ids"}));
    // The base path was given without a slash at its end, yet the printed address must have one:
    // the payment URL below is made by appending to it directly.
    const auto match = QRegularExpression("^listening on (http://127\\.0\\.0\\.1:[0-9]+/api/v1/)$")
                           .match(program.firstLine);
    ASSERT_TRUE(match.hasMatch()) << program.firstLine.toStdString();
    const std::string base = match.captured(1).toStdString();

    HttpCall token;
    token.url = base;
    const std::string otp = perform(token).json().value("otp").toString().toStdString();
    ASSERT_FALSE(otp.empty());

    // Current time, merchant user id and key: the last two must equal what the program was started
    // with.
    const std::string auth = makeAuth(std::time(nullptr), "42", "file-secret-123");
    HttpCall payment;
    payment.method = "POST";
    payment.url = base + "click_pass/payment";
    payment.headers = {"Accept: application/json", "Content-Type: application/json",
                       "Auth: " + auth};
    payment.body =
        R"({"service_id":"5","otp_data":")" + otp + R"(","amount":"10.00","cashbox_code":"K"})";
    const HttpOutcome paid = perform(payment);
    // The default of -1 keeps a reply without a numeric error_code from passing as 0.
    EXPECT_EQ(paid.json().value("error_code").toInt(-1), 0) << paid.body;
    // The id is text because of --string-ids.
    EXPECT_TRUE(paid.json().value("payment_id").isString());

    EXPECT_EQ(program.stop(SIGTERM), 0);
    const QString output = program.allOutput();
    EXPECT_TRUE(output.contains("GET /api/v1/ -> ok token issued")) << output.toStdString();
    EXPECT_TRUE(output.contains("POST /api/v1/click_pass/payment -> ok payment"));
    // The key, the whole Auth value and the one-time token were all in use during this run, so any
    // of them could have ended up in the log.
    for (const std::string &secret : {std::string("file-secret-123"), auth, otp})
        EXPECT_FALSE(output.contains(QString::fromStdString(secret))) << secret;
}

TEST(SandboxProgram, TurnsAwayPastItsBoundWith503AndALineThatCountsThem) {
    SandboxProgram program;
    ASSERT_TRUE(program.start({"--max-connections", "1", "--workers", "1"}));
    // When the line does not match, captured(1) is empty and converts to 0, so the check below
    // also covers an unexpected first line.
    const auto port = QRegularExpression("^listening on http://127\\.0\\.0\\.1:([0-9]+)/")
                          .match(program.firstLine)
                          .captured(1)
                          .toUShort();
    ASSERT_NE(port, 0) << program.firstLine.toStdString();
    // Takes the one place, sending nothing, until it closes.
    RawSocket idle(port);
    ASSERT_TRUE(idle.connected());

    // Two rounds, because the logged line carries a running count: the first refusal must say 1
    // and the second 2.
    for (int i = 0; i < 2; ++i) {
        HttpCall token;
        token.url = "http://127.0.0.1:" + std::to_string(port) + "/v2/merchant/";
        const HttpOutcome reply = perform(token);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.json().value("error_code").toInt(), -99) << reply.body;
    }
    EXPECT_EQ(program.stop(SIGTERM), 0);
    const QString output = program.allOutput();
    for (const char *line :
         {"turned away a connection: 1 open, as many as --max-connections 1 allows; answered "
          "503 (1 turned away so far)",
          "turned away a connection: 1 open, as many as --max-connections 1 allows; answered "
          "503 (2 turned away so far)"})
        EXPECT_TRUE(output.contains(line)) << output.toStdString();
}

// The first line must still be the address, so the note about the lowered bound may not come
// before it on standard output. With 300 files allowed, the 1000 asked for becomes 234; changing
// the limit here changes the expected text.
TEST(SandboxProgram, LowersABoundThatTheOpenFileLimitCannotHoldAndSaysSo) {
    SandboxProgram program;
    // The argument after the -c script becomes $0, here the sandbox's path. The limit set in the
    // shell is inherited, and exec keeps the process id, so the signal sent by stop reaches the
    // sandbox and not a shell around it.
    ASSERT_TRUE(
        program.start({"-c", "ulimit -n 300 && exec \"$0\" --max-connections 1000 --workers 2",
                       QStringLiteral(SANDBOX_EXECUTABLE)},
                      "/bin/sh"));
    EXPECT_TRUE(program.firstLine.startsWith("listening on http://127.0.0.1:"))
        << program.firstLine.toStdString();
    EXPECT_EQ(program.stop(SIGTERM), 0);
    EXPECT_TRUE(program.allOutput().contains(
        "--max-connections lowered to 234: the process may open 300 files (ulimit -n)"))
        << program.allOutput().toStdString();
}

TEST(SandboxProgram, StopsOnSigint) {
    SandboxProgram program;
    ASSERT_TRUE(program.start({}));
    EXPECT_TRUE(program.firstLine.startsWith("listening on http://127.0.0.1:"));
    EXPECT_EQ(program.stop(SIGINT), 0);
}

// The dot does not match a newline, so the words on when a fault applies must close the line that
// its name opens.
TEST(SandboxProgram, HelpNamesEveryFaultAndWhenItApplies) {
    const Finished help = runToEnd({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *fault : {"hang", "drop", "garbage", "empty", "http500", "refuse", "delay"}) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n  %1\\s.*before or after\\n").arg(fault))
                        .match(help.out)
                        .hasMatch())
            << fault;
    }
    EXPECT_TRUE(QRegularExpression("\\n  repeat_id\\s.*before only\\n").match(help.out).hasMatch());
    EXPECT_TRUE(help.out.contains("-14"));
}

// A payment's confirmation and the mode switch must not be taken for each other.
TEST(SandboxProgram, HelpNamesEachFaultRequestWithItsEndpointAndFormerName) {
    const Finished help = runToEnd({"--help"});
    // An empty former name means the request has none, and the "also" part is then left out of the
    // pattern.
    struct Named {
        const char *name;
        const char *former;
        const char *endpoint;
    };
    for (const Named &request :
         {Named{"payment", "", "POST click_pass/payment"},
          Named{"payment_confirm", "confirm", "POST click_pass/confirm"},
          Named{"confirm_mode", "confirmation", "PUT|DELETE click_pass/confirmation/SERVICE_ID"},
          Named{"reversal", "", "DELETE payment/reversal/"},
          Named{"ofd", "", "POST payment/ofd_data/submit_qrcode"},
          Named{"token", "", "GET on the base path"}}) {
        const QString former = *request.former == 0
                                   ? QString()
                                   : QStringLiteral(" \\(also \"%1\"\\)").arg(request.former);
        // For payment_confirm this wants a line that ends in (also "confirm") and, indented on the
        // next line, POST click_pass/confirm. The space demanded after the name keeps "payment"
        // from matching the payment_confirm line. Escaping makes the bar in PUT|DELETE a plain
        // character.
        const QString line =
            QStringLiteral("\\n  %1 +[^\\n]*%2\\n +%3")
                .arg(request.name, former, QRegularExpression::escape(request.endpoint));
        EXPECT_TRUE(QRegularExpression(line).match(help.out).hasMatch()) << request.name;
    }
}

struct UsageCase {
    const char *name;
    QStringList arguments;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same one as UsageCase.
void PrintTo(const UsageCase &c, std::ostream *out) {
    *out << c.name;
}

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndSayWhy) {
    const Finished run = runToEnd(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(run.err.isEmpty());
}

// "7a" and "1e3" begin with a digit, so number parsing that stops at the first odd character would
// let them through. optionTwice repeats the same value: even a repeat that agrees is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(UsageCase{"unknownOption", {"--bogus"}},
                      UsageCase{"missingValue", {"--listen"}},
                      UsageCase{"noPort", {"--listen", "127.0.0.1"}},
                      UsageCase{"portTooBig", {"--listen", "127.0.0.1:99999"}},
                      UsageCase{"zeroWindow", {"--confirm-window", "0"}},
                      UsageCase{"letterInServiceId", {"--service-id", "7a"}},
                      UsageCase{"noWorkers", {"--workers", "0"}},
                      UsageCase{"tooManyWorkers", {"--workers", "1025"}},
                      UsageCase{"noConnections", {"--max-connections", "0"}},
                      UsageCase{"letterInConnections", {"--max-connections", "1e3"}},
                      UsageCase{"colonInUser", {"--merchant-user-id", "a:b"}},
                      UsageCase{"relativeBasePath", {"--base-path", "api"}},
                      UsageCase{"emptyKey", {"--secret-key", ""}},
                      UsageCase{"twoKeys", {"--secret-key", "a", "--secret-key-file", "/dev/null"}},
                      UsageCase{"missingKeyFile", {"--secret-key-file", "/nonexistent/key"}},
                      UsageCase{"optionTwice",
                                {"--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0"}},
                      UsageCase{"switchTwice", {"--string-ids", "--string-ids"}},
                      UsageCase{"switchWithValue", {"--string-ids=yes"}},
                      UsageCase{"strayArgument", {"--string-ids", "stray"}}),
    RowName());

// A key typed where it does not belong is a mistake that is never printed.
TEST(SandboxProgram, AKeyInTheWrongPlaceIsNeverPrinted) {
    // The checks look for the middle part "SECRET" alone, so a message that prints the key cut
    // short or with its ends changed can still be caught.
    const QString key = "key-SECRET-4242";
    for (const QStringList &arguments :
         {QStringList{key}, QStringList{"--" + key}, QStringList{"-" + key},
          QStringList{"--" + key + "=1"}, QStringList{"--secret-key-file", key},
          QStringList{"--secret-key", key, "--secret-key", key},
          QStringList{"--secret-key", key, "--secret-key-file", key}, QStringList{"--listen", key},
          QStringList{"--service-id", key}, QStringList{"--string-ids=" + key}}) {
        const Finished run = runToEnd(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(run.err.contains("SECRET")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(SandboxProgram, UnknownOptionsAreSaidToBeUnknown) {
    const Finished run = runToEnd({"--foo"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("unknown option")) << run.err.toStdString();
}

TEST(SandboxProgram, VersionIsTheBuildsVersion) {
    const Finished run = runToEnd({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The literals are joined at compile time, so the version macro must itself be a string
    // literal.
    EXPECT_EQ(run.out, "clickpass-sandbox " CLICKPASS_BUILD_VERSION "\n");
}

// Each of the other mistakes would end in exit code 2 on its own, as would a switch given twice; a
// request for help outranks them.
TEST(SandboxProgram, HelpIsShownWhateverElseIsWrong) {
    const Finished run = runToEnd({"--bogus", "stray", "--help", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("Usage: clickpass-sandbox [options]\n"))
        << run.out.toStdString();
    for (const char *option :
         {"--listen <HOST:PORT>", "--secret-key-file <FILE>", "--string-ids", "--version"})
        EXPECT_TRUE(run.out.contains(option)) << option;
}

TEST(SandboxProgram, ListensOnlyWhereToldAndFailsWhenThatIsTaken) {
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname below writes it back into this
    // structure.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr *>(&where), sizeof where), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t length = sizeof where;
    getsockname(taken, reinterpret_cast<sockaddr *>(&where), &length);
    const Finished run =
        runToEnd({"--listen", QStringLiteral("127.0.0.1:%1").arg(ntohs(where.sin_port))});
    // Closed only after the run has ended; earlier, the port would be free for the program to
    // take.
    close(taken);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("cannot listen")) << run.err.toStdString();

    // A host name in the form HOST:PORT passes as a command line and fails at listening, hence 1
    // and not 2.
    const Finished notAnAddress = runToEnd({"--listen", "example.org:0"});
    EXPECT_EQ(notAnAddress.exitCode, 1);
}

} // namespace
