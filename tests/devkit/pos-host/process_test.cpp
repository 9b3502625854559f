/*
 * Runs the pos-host program as a child process and checks what a caller sees of it: exit status,
 * JSON answers on standard output, messages on standard error. Most runs go through runToEnd with
 * the fake plugin named by withFake; a smaller group uses the real plugin. Status 0 stands for a
 * positive answer, 1 for a refusal by the plugin, and 2 for arguments, files or plugins that
 * cannot be used. Payment tokens in the inputs contain SECRET, a marker that is then searched for
 * in the output.
 */
#include "clickpassversion.h"
#include "executables.h"
#include "hostrun.h"
#include "rowname.h"
#include "screenshotsearch.h"
#include "testimage.h"
#include "tillroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One command line that must be refused, with a piece of the message that must appear on standard
// error.
struct UsageCase {
    const char *name;
    QStringList arguments;
    const char *errorPart;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const UsageCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class PosHostUsage : public ::testing::TestWithParam<UsageCase> {};

// Standard output must stay empty on a refusal, so that a caller who parses it cannot take an
// error text for an answer.
TEST_P(PosHostUsage, ExitsWithTwoAndSaysWhy) {
    const PosHostRun run = runToEnd(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardError.contains(GetParam().errorPart))
        << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
}

// Some rows are close pairs. An option nobody knows is told apart from one that belongs to another
// command, and the same option counts as given twice even with one copy before the command and one
// after it. Rows wrapped in withFake have a plugin that loads, which leaves the root, the display
// or the screenshot path as the only fault. A plain dialog fails for want of a display, while one
// with --screenshot gets as far as writing the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosHostUsage,
    ::testing::Values(
        UsageCase{"noArguments", {}, "no command given"},
        UsageCase{"unknownCommand", {"charge"}, "unknown command"},
        UsageCase{"payWithoutToken", {"pay", "--sum", "100", "--cashbox", "K"}, "--token"},
        UsageCase{"unknownOption", {"info", "--bogus"}, "unknown option for info"},
        UsageCase{"optionOfAnotherCommand",
                  {"cancel", "--rrn", "1", "--qr", "q"},
                  "option --qr does not apply to cancel"},
        UsageCase{"optionTwice",
                  {"--log-level", "off", "info", "--log-level", "off"},
                  "option --log-level given twice"},
        UsageCase{"badSum", {"pay", "--sum", "1,00", "--token", "t", "--cashbox", "K"}, "--sum"},
        UsageCase{"badLogLevel", {"--log-level", "trace", "info"}, "--log-level"},
        UsageCase{"rootMissing", withFake({"--root", "/nonexistent/root", "info"}),
                  "is not a directory"},
        UsageCase{
            "pluginMissing", {"--plugin", "/nonexistent/libclickpass.so", "info"}, "not found"},
        UsageCase{"notAPlugin", {"--plugin", POSHOST_NOT_A_PLUGIN, "info"}, "cannot be loaded"},
        UsageCase{"otherInterface",
                  {"--plugin", POSHOST_OTHER_INTERFACE_PLUGIN, "info"},
                  "does not implement NolvoPaymentProcessing/1.0"},
        UsageCase{"dialogWithoutDisplay", withFake({"dialog"}), "no display"},
        UsageCase{"screenshotUnwritable",
                  withFake({"dialog", "--screenshot", "/nonexistent/dir/shot.png"}),
                  "cannot write the screenshot"}),
    RowName());

TEST(PosHost, HelpGoesToStandardOutputAndListsTheCommands) {
    const PosHostRun run = runToEnd({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.standardOutput.startsWith("Usage: pos-host [options] COMMAND [OPTIONS]\n"))
        << run.standardOutput.toStdString();
    // The line break, two spaces and the closing space tie the match to an entry of the command
    // list: "pay" does not match inside "payment", nor a mention in running text.
    for (const char *command : {"info", "dialog", "pay", "cancel", "send-ofd", "session", "config"})
        EXPECT_TRUE(run.standardOutput.contains(QByteArray("\n  ") + command + " ")) << command;
    EXPECT_TRUE(run.standardError.isEmpty());
}

TEST(PosHost, HelpOfACommandShowsItsOwnOptions) {
    const PosHostRun run = runToEnd({"pay", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.standardOutput.startsWith("Usage: pos-host [options] pay\n"))
        << run.standardOutput.toStdString();
    // The global option --root is expected here too, next to the options of pay itself.
    for (const char *option : {"--sum <MINOR_UNITS>", "--token <TEXT>", "--cashbox <CODE>",
                               "--rrn <ID>", "--valut <N>", "--type <N>", "--root <DIR>"})
        EXPECT_TRUE(run.standardOutput.contains(option)) << option;
    // --qr belongs to send-ofd and --json to config, so neither may appear in the help of pay.
    EXPECT_FALSE(run.standardOutput.contains("--qr"));
    EXPECT_FALSE(run.standardOutput.contains("--json"));
}

// The version names the commit built, so that two builds can be told apart.
TEST(PosHost, VersionNamesTheBuildAndInfoShowsIt) {
    // escape() makes the dots of the version literal. The suffix, 14 digits, a dot and 10 hex
    // digits after a plus sign, is optional, so a build without it passes as well, but a partial
    // suffix does not.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(PROJECT_VERSION) +
                                   "(\\+[0-9]{14}\\.[0-9a-f]{10})?$")
                    .match(CLICKPASS_BUILD_VERSION)
                    .hasMatch())
        << CLICKPASS_BUILD_VERSION;
    const PosHostRun version = runToEnd({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The string literals are joined by the compiler, which needs CLICKPASS_BUILD_VERSION to be a
    // string literal macro.
    EXPECT_EQ(version.standardOutput, QByteArray("pos-host " CLICKPASS_BUILD_VERSION "\n"));

    const PosHostRun info = runToEnd(withFake({"info"}));
    EXPECT_EQ(info.json().value_or(QJsonObject()).value("posHostVersion"), CLICKPASS_BUILD_VERSION);
}

// Whatever lands where it does not belong is a mistake that is never printed.
TEST(PosHost, ATokenTypedInTheWrongPlaceIsNeverPrinted) {
    const QString token = "tok-SECRET-4242";
    // The token stands in turn as a surplus argument, as an option name with two dashes and with
    // one, as a value joined by "=" and then repeated, as a sum, as a value for a command without
    // that option, as the command itself, as a global option, and as a value for a switch that
    // takes none.
    for (const QStringList &arguments :
         {QStringList{"pay", "--sum", "1", "--cashbox", "K", token},
          QStringList{"pay", "--sum", "1", "--cashbox", "K", "--" + token},
          QStringList{"pay", "--sum", "1", "--cashbox", "K", "-" + token},
          QStringList{"pay", "--sum", "1", "--cashbox", "K", "--token=" + token, "--token", token},
          QStringList{"pay", "--sum", token, "--token", "t", "--cashbox", "K"},
          QStringList{"cancel", "--rrn", "1", "--token", token}, QStringList{token},
          QStringList{"--" + token + "=1", "info"}, QStringList{"config", "--json=" + token}}) {
        // The fake plugin is named so that a missing plugin cannot be what produces status 2.
        const PosHostRun run = runToEnd(withFake(arguments));
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.standardError.isEmpty());
        // The message has to say what is wrong without quoting what was typed. Searching for the
        // middle of the token also catches a quotation that lost its dashes or its ends.
        EXPECT_FALSE(run.standardError.contains("SECRET")) << run.standardError.toStdString();
        EXPECT_TRUE(run.standardOutput.isEmpty());
    }
}

TEST(PosHost, PaymentAnswerIsOneUtf8JsonLineAndTheTokenIsNeverPrinted) {
    // Log level debug lets the plugin's debug lines through, which makes the search for the token
    // in standard error as wide as it can be.
    const PosHostRun run =
        runToEnd(withFake({"--log-level", "debug", "pay", "--sum", "12345", "--token",
                           "tok-SECRET-4242", "--cashbox", "K1", "--valut", "860"}));

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.lines().size(), 1);
    const QJsonObject answer = run.json().value_or(QJsonObject());
    EXPECT_EQ(answer.value("success"), true);
    EXPECT_EQ(answer.value("rrn"), "fake-1");
    const QJsonObject info = answer.value("additionalInfo").toObject();
    // The sum reaches the plugin as given, in minor units: 12345 stays 12345.
    EXPECT_EQ(info.value("sum"), 12345);
    EXPECT_EQ(info.value("valutCode"), 860);
    EXPECT_EQ(info.value("cashbox"), "K1");
    // Type 1 is what the plugin receives when --type is not given.
    EXPECT_EQ(info.value("type"), 1);
    // isNull is false for a member that is absent, so phone must be present and hold a JSON null.
    EXPECT_TRUE(info.value("phone").isNull());
    EXPECT_TRUE(run.standardOutput.contains(QString("Оплачено, спасибо").toUtf8()));
    EXPECT_FALSE(run.standardOutput.contains("SECRET"));
    EXPECT_FALSE(run.standardError.contains("SECRET"));
}

// A command with its expected exit status and the member of the answer that carries the verdict:
// success for pay and cancel, delivered for send-ofd.
struct OutcomeCase {
    const char *name;
    QStringList arguments;
    int exitCode;
    const char *member;
    bool value;
};

void PrintTo(const OutcomeCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class PosHostOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(PosHostOutcome, ExitStatusFollowsTheAnswer) {
    const PosHostRun run = runToEnd(withFake(GetParam().arguments));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.standardError.toStdString();
    // A missing member is an undefined value, which does not equal false, so a refusal has to
    // state its verdict too.
    EXPECT_EQ(run.json().value_or(QJsonObject()).value(GetParam().member), GetParam().value)
        << run.standardOutput.toStdString();
}

// The refused rows are well-formed commands: a sum of 0, an empty rrn and an empty qr pass the
// argument parser and are turned down by the fake processing. That is why they end with 1 and an
// answer, not with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosHostOutcome,
    ::testing::Values(
        OutcomeCase{"paySucceeds",
                    {"pay", "--sum", "1", "--token", "t", "--cashbox", "K"},
                    0,
                    "success",
                    true},
        OutcomeCase{"payRefused",
                    {"pay", "--sum", "0", "--token", "t", "--cashbox", "K"},
                    1,
                    "success",
                    false},
        OutcomeCase{
            "cancelSucceeds", {"cancel", "--rrn", "77", "--sum", "500"}, 0, "success", true},
        OutcomeCase{"cancelRefused", {"cancel", "--rrn", ""}, 1, "success", false},
        OutcomeCase{
            "ofdDelivered", {"send-ofd", "--rrn", "77", "--qr", "t=1&s=2"}, 0, "delivered", true},
        OutcomeCase{
            "ofdNotDelivered", {"send-ofd", "--rrn", "77", "--qr", ""}, 1, "delivered", false}),
    RowName());

// Gives the fake plugin a till root of its own, with a terminal id and a picture to report.
class PosHostWithRoot : public ::testing::Test {
protected:
    // The picture is written first because fake.conf holds its path. The 200 by 150 pixels come
    // back in the image and screenshot checks.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        picture = root.filePath("picture.png");
        ASSERT_TRUE(writePatternPicture(picture, 200, 150));
        ASSERT_FALSE(
            root.writeFile("fake.conf", "[Main]\nterminal=T-42\nimage=" + picture.toUtf8() + "\n")
                .isEmpty());
    }

    // The root option precedes the given arguments, which may therefore start with further global
    // options or with the command.
    QStringList withRoot(const QStringList &arguments) {
        return withFake(QStringList{"--root", root.path()} + arguments);
    }

    TillRoot root;
    QString picture;
};

// A payment request of another type names the payment it concerns, as the host sends it.
TEST(PosHost, PayOfAnotherTypeHandsTheRrnToThePlugin) {
    const PosHostRun run = runToEnd(withFake(
        {"pay", "--sum", "500", "--token", "t", "--cashbox", "K", "--type", "3", "--rrn", "4710"}));

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QJsonObject info = run.json().value_or(QJsonObject()).value("additionalInfo").toObject();
    EXPECT_EQ(info.value("type"), 3);
    // This rrn, inside additionalInfo, is the one passed on the command line; the answer's own rrn
    // stands at the top level.
    EXPECT_EQ(info.value("rrn"), "4710");
}

// The fake plugin reads the store in its constructor. Seeing T-42 therefore shows that the root
// was in force before the plugin was built; the same command without the root gives an empty
// terminal id.
TEST_F(PosHostWithRoot, PluginReadsItsSettingsBelowTheRoot) {
    const QStringList pay{"pay", "--sum", "1", "--token", "t", "--cashbox", "K"};
    EXPECT_EQ(runToEnd(withRoot(pay)).json().value_or(QJsonObject()).value("terminalId"), "T-42");
    EXPECT_EQ(runToEnd(withFake(pay)).json().value_or(QJsonObject()).value("terminalId"), "");
}

TEST_F(PosHostWithRoot, InfoDescribesThePlugin) {
    const PosHostRun run = runToEnd(withRoot({"info"}));

    EXPECT_EQ(run.exitCode, 0);
    const QJsonObject info = run.json().value_or(QJsonObject());
    EXPECT_EQ(info.value("iid"), "FakePayment");
    EXPECT_EQ(info.value("className"), "FakePaymentPlugin");
    EXPECT_EQ(info.value("paymentTypes"), QJsonArray({1, 3}));
    EXPECT_EQ(info.value("cancelTypes"), QJsonArray({1}));
    EXPECT_EQ(info.value("useTerminal"), false);
    // Whole objects are compared, so an additional or missing member fails as well. Width and
    // height are those of the picture written in SetUp.
    EXPECT_EQ(
        info.value("image"),
        QJsonObject({{"path", picture}, {"width", 200}, {"height", 150}, {"hasAlpha", false}}));
    EXPECT_EQ(info.value("messages").toObject().keys(), QStringList({"0", "1", "2"}));
}

// An empty level stands for a run without --log-level, which shows the default.
struct LogLevelCase {
    const char *level;
    bool debugShown;
    bool infoShown;

    // GoogleTest does not accept an empty name for a parameterized test, so the empty level is
    // called "default".
    std::string name() const { return level[0] ? level : "default"; }
};

void PrintTo(const LogLevelCase &testCase, std::ostream *os) {
    *os << testCase.level;
}

// WithParamInterface adds the parameter to a fixture that already derives from Test. TestWithParam
// would bring in a second Test base.
class PosHostLogLevel : public PosHostWithRoot,
                        public ::testing::WithParamInterface<LogLevelCase> {};

// The fake plugin logs both lines while it is being constructed, so the chosen level must already
// apply when the plugin is loaded.
TEST_P(PosHostLogLevel, PluginLinesGoToStandardErrorAtTheChosenLevel) {
    const QStringList level =
        GetParam().level[0] ? QStringList{"--log-level", GetParam().level} : QStringList{};
    const PosHostRun run = runToEnd(withRoot(level + QStringList{"info"}));

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError.contains("fake debug line"), GetParam().debugShown)
        << run.standardError.toStdString();
    EXPECT_EQ(run.standardError.contains("fake info line"), GetParam().infoShown)
        << run.standardError.toStdString();
    // The leading space and "line" are common to both messages, so one search shows that neither
    // got into the JSON output.
    EXPECT_FALSE(run.standardOutput.contains(" line"));
}

// The row without a level expects what an info threshold gives: the info line appears and the
// debug line does not.
INSTANTIATE_TEST_SUITE_P(Levels, PosHostLogLevel,
                         ::testing::Values(LogLevelCase{"debug", true, true},
                                           LogLevelCase{"", false, true},
                                           LogLevelCase{"warn", false, false},
                                           LogLevelCase{"off", false, false}),
                         RowName());

TEST_F(PosHostWithRoot, ScreenshotIsAPngThatShowsThePicture) {
    const QString shot = root.filePath("dialog.png");
    const PosHostRun run = runToEnd(withRoot({"dialog", "--screenshot", shot}));

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.json().value_or(QJsonObject()).value("screenshot"), shot);
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // These are the eight bytes with which a PNG file begins; the file name alone would not prove
    // the format.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The dialog must be wider than its picture and at least 100 pixels higher, which leaves space
    // for text and controls. The upper limits catch a window that grew out of proportion.
    EXPECT_GT(image.width(), 200);
    EXPECT_GT(image.height(), 150 + 100);
    EXPECT_LT(image.width(), 2000);
    EXPECT_LT(image.height(), 2000);
    // The size checks would also pass for an empty dialog; this one needs the picture itself to be
    // in the shot.
    EXPECT_TRUE(screenshotShows(image, QImage(picture)));
}

TEST(PosHostSession, OneAnswerLinePerInputLineInOrder) {
    // Seven lines, among them an empty one and one that is not JSON. The last has no line break
    // and must be answered all the same.
    const QByteArray input = "{\"op\":\"pay\",\"sum\":100,\"token\":\"tok-SECRET-1\",\"cashbox\":"
                             "\"K\",\"id\":1}\n"
                             "\n"
                             "not json\n"
                             "{\"op\":\"cancel\",\"rrn\":\"fake-1\",\"id\":\"c\"}\n"
                             "{\"op\":\"message\",\"message\":{\"messagetype\":\"sendofddata\","
                             "\"payload\":{\"rrn\":\"fake-1\",\"fiscalData\":{\"qr\":\"q\"}}}}\n"
                             "{\"op\":\"info\"}\n"
                             "{\"op\":\"pay\",\"sum\":5,\"token\":\"tok-SECRET-2\",\"cashbox\":"
                             "\"K\"}";
    const PosHostRun run = runToEnd(withFake({"session"}), input);

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QList<QByteArray> lines = run.lines();
    // Bad lines get an answer too, so the n-th answer always belongs to the n-th input line here.
    ASSERT_EQ(lines.size(), 7) << run.standardOutput.toStdString();
    auto line = [&](int index) { return QJsonDocument::fromJson(lines.at(index)).object(); };
    EXPECT_EQ(line(0).value("rrn"), "fake-1");
    // The id comes back with its JSON type: the number 1 as a number, and "c" below as a string.
    EXPECT_EQ(line(0).value("id"), 1);
    EXPECT_EQ(line(1).value("error"), "empty line");
    EXPECT_TRUE(line(2).value("error").toString().contains("not valid JSON"));
    EXPECT_EQ(line(3).value("success"), true);
    EXPECT_EQ(line(3).value("id"), "c");
    // The message carried no id, and the comparison of the whole object shows that none is made
    // up.
    EXPECT_EQ(line(4), QJsonObject({{"delivered", true}}));
    EXPECT_EQ(line(5).value("iid"), "FakePayment");
    // The same processing object serves the whole session.
    EXPECT_EQ(line(6).value("rrn"), "fake-2");
    EXPECT_FALSE(run.standardOutput.contains("SECRET"));
    EXPECT_FALSE(run.standardError.contains("SECRET"));
}

// An info line padded to the given length, without its line break.
QByteArray infoLineOf(int bytes, int id) {
    // The padding is the wanted length less the start and the two closing characters. For 40 bytes
    // and id 3 the start takes 27, so 40 - 27 - 2 = 11 letters are added. With a one-digit id the
    // length must be at least 29; below that there is nothing left to pad and the line comes out
    // longer than asked.
    const QByteArray start = "{\"op\":\"info\",\"id\":" + QByteArray::number(id) + ",\"pad\":\"";
    return start + QByteArray(bytes - start.size() - 2, 'a') + "\"}";
}

// 1 MiB is the documented bound of a session line.
TEST(PosHostSession, ALineOverTheBoundIsAnsweredUnreadAndTheSessionGoesOn) {
    const int bound = 1024 * 1024;
    // The first line has exactly 1048576 bytes and is still accepted; the second has one more. The
    // line break does not count towards the length.
    const QByteArray input =
        infoLineOf(bound, 1) + "\n" + infoLineOf(bound + 1, 2) + "\n" + infoLineOf(40, 3) + "\n";

    const PosHostRun run = runToEnd(withFake({"session"}), input);

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QList<QByteArray> lines = run.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(lines.at(0)).object().value("id"), 1);
    // The answer has no id, although the line contained one: a line that is not read cannot give
    // it.
    EXPECT_EQ(QJsonDocument::fromJson(lines.at(1)).object(),
              QJsonObject({{"error", "the line is longer than 1048576 bytes, the most a session "
                                     "line may hold: not read"}}));
    // The answer with id 3 shows that the long line was skipped up to its line break and that
    // reading went on with the next one.
    EXPECT_EQ(QJsonDocument::fromJson(lines.at(2)).object().value("id"), 3);
}

// The process is driven by hand here, because runToEnd gives its result only when the run is over,
// and this test must look at the answer while input is still open.
TEST(PosHostSession, EachAnswerIsFlushedBeforeTheNextLineIsRead) {
    QProcess process;
    process.setProcessEnvironment(e2e::environmentWithoutDisplay());
    process.start(e2e::posHostExecutable(), withFake({"session"}));
    ASSERT_TRUE(process.waitForStarted(60000));

    process.write("{\"op\":\"cancel\",\"rrn\":\"1\",\"id\":\"first\"}\n");
    QByteArray received;
    // One read may bring only part of the line, so the pieces are collected until a line break
    // arrives. 300 waits of 200 ms give at most about 60 seconds.
    for (int attempt = 0; attempt < 300 && !received.contains('\n'); ++attempt) {
        process.waitForReadyRead(200);
        received += process.readAllStandardOutput();
    }
    // Standard input is still open at this point, so the answer cannot have come from buffers
    // written out at exit.
    EXPECT_TRUE(received.contains("\"id\":\"first\"")) << received.toStdString();

    // Closing the input is what ends a session; the status is then 0.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
}

// The real plugin, found by pos-host next to itself without --plugin. The
// settings root is an empty folder: no request reaches any service here.
class PosHostRealPlugin : public ::testing::Test {
protected:
    // A plugin that was not built fails with its path, before a run could end in a less telling
    // error. FAIL also keeps the test body from running.
    void SetUp() override {
        if (!QFileInfo::exists(POSHOST_REAL_PLUGIN))
            FAIL() << "plugin not built: " << POSHOST_REAL_PLUGIN;
        ASSERT_TRUE(root.isValid());
    }

    QTemporaryDir root;
};

TEST_F(PosHostRealPlugin, InfoShowsTheClickPassPlugin) {
    const PosHostRun run = runToEnd({"--root", root.path(), "--log-level", "off", "info"});

    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QJsonObject info = run.json().value_or(QJsonObject());
    EXPECT_EQ(info.value("iid"), "ClickPass");
    EXPECT_EQ(info.value("className"), "ClickPass");
    EXPECT_EQ(info.value("paymentTypes"), QJsonArray({1, 3}));
    EXPECT_EQ(info.value("cancelTypes"), QJsonArray({1}));
    EXPECT_EQ(info.value("useTerminal"), false);
    EXPECT_EQ(info.value("scanMask"), ".*");
    // The path starts with ":/", which makes it a Qt resource and not a file below the till root.
    EXPECT_EQ(info.value("image"), QJsonObject({{"path", ":/clickpass/scan_token.png"},
                                                {"width", 453},
                                                {"height", 350},
                                                {"hasAlpha", true}}));
    const QJsonObject messages = info.value("messages").toObject();
    EXPECT_EQ(messages.value("0"),
              QJsonObject({{"id", "clickPassScanTitle"}, {"ru", "Ввод токена Click Pass"}}));
    EXPECT_EQ(messages.value("1"), QJsonObject({{"id", "clickPassScanMessage"},
                                                {"ru", "Отсканируйте токен Click Pass"}}));
    EXPECT_EQ(
        messages.value("2"),
        QJsonObject({{"id", "clickPassScanError"},
                     {"ru", "Ошибка считывания токена Click Pass,\nповторите сканирование"}}));
}

// The root has no settings file, and the dialog must be drawn all the same.
TEST_F(PosHostRealPlugin, ScreenshotShowsTheScanPicture) {
    const QString shot = root.filePath("dialog.png");
    const PosHostRun run = runToEnd({"--root", root.path(), "--log-level", "off", "dialog",
                                     "--screenshot", shot, "--sum", "12345", "--cashbox", "K1"});

    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 453);
    EXPECT_GT(image.height(), 350 + 100);
    // A dialog of flat colour compresses to very little as PNG, so a file above 20480 bytes points
    // to real picture content.
    EXPECT_GT(QFileInfo(shot).size(), 20 * 1024);
    // The comparison is with the picture file named at build time, not with what the plugin says
    // about its own image.
    EXPECT_TRUE(screenshotShows(image, QImage(POSHOST_PICTURE)));
}

// As ssh's strict modes: what another user could have changed is neither
// loaded nor read, and the refusal names the file.
struct PlantedCase {
    // Either the plugin or the settings file gets a wrong mode or a wrong owner, one fault per
    // row.
    const char *name;
    bool plugin; // false: the settings file
    mode_t mode;
    uid_t owner; // 0: the user running the test
};

// The rows with a foreign owner use modes that are acceptable otherwise, and the rows with open
// modes keep the owner, so each refusal has a single cause.
const PlantedCase plantedCases[] = {
    {"pluginEveryoneCanWrite", true, 0777, 0},
    {"pluginOfAnotherUser", true, 0755, 65534},
    {"settingsEveryoneCanWrite", false, 0666, 0},
    {"settingsOfAnotherUser", false, 0600, 65534},
};

class PlantedFile : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedFile, IsRefusedByName) {
    const PlantedCase &row = GetParam();
    // Only root may give a file away; this is checked before any file is made.
    if (row.owner != 0 && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TillRoot root;
    ASSERT_TRUE(root.isValid());
    // The plugin is copied into the test's own root, so its mode and owner can be changed without
    // touching the built file.
    const QString plugin = root.filePath("plugin/libfake.so");
    ASSERT_TRUE(QDir().mkpath(root.filePath("plugin")));
    ASSERT_TRUE(QFile::copy(POSHOST_FAKE_PLUGIN, plugin));
    // Both files are valid at first; only the planted one is altered afterwards.
    ASSERT_TRUE(root.writeSettings(PluginSettings{}));
    const QString planted = row.plugin ? plugin : root.settingsPath();
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), row.mode), 0);
    // A user namespace that maps root alone (the emulated architectures' runs)
    // has no other user to give the file to.
    if (row.owner != 0 &&
        ::chown(QFile::encodeName(planted).constData(), row.owner, row.owner) != 0)
        GTEST_SKIP() << "no other user to give the file to here: " << std::strerror(errno);

    const PosHostRun run = runToEnd({"--plugin", plugin, "--root", root.path(), "info"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
    const QByteArray what =
        row.plugin ? "refusing to load the plugin " : "refusing to read the settings file ";
    // The refusal must be the first thing on standard error, and the path follows it directly, so
    // the user learns which file to correct.
    EXPECT_TRUE(
        run.standardError.startsWith("pos-host: " + what + QFile::encodeName(planted) + ": "))
        << run.standardError.toStdString();

    // Put right, the same files are taken.
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), ::geteuid(), ::getegid()), 0);
    // 0600 will do for the plugin as well: loading a shared library needs read permission, not an
    // execute bit.
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0600), 0);
    const PosHostRun fixed = runToEnd({"--plugin", plugin, "--root", root.path(), "info"});
    // With owner and mode restored the unchanged contents are accepted, which shows that the
    // refusal was not about what the file holds.
    EXPECT_EQ(fixed.exitCode, 0) << fixed.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, PlantedFile, ::testing::ValuesIn(plantedCases), RowName());

} // namespace
