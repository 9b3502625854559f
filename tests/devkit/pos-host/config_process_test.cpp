/*
 * Starts pos-host with its config command as a separate process and checks the exit status, the
 * report and the error output. A test first puts a settings file, or none, below a temporary till
 * root, then runs the program once or twice and reads the finished output. The expected status is
 * 0 when nothing is warned about, 1 when there are warnings, and 2 for a root that cannot be used.
 * The tests on the root's own name build their arguments themselves, since the path is what they
 * examine.
 */
#include "clickpasssettings.h"
#include "executables.h"
#include "hostrun.h"
#include "tillroot.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A till store root; the settings file is written with the given mode.
class PosHostConfig : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no run gets an invalid root.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // ASSERT_TRUE leaves this helper only: after a failed write the calling test goes on, with the
    // failure already recorded. The mode is a required argument because it decides some of the
    // warnings.
    void writeSettings(const QByteArray &content, mode_t mode) {
        ASSERT_TRUE(root.writeSettingsText(content, mode));
    }

    QString settingsPath() const { return root.settingsPath(); }

    // The additional arguments go behind the command name, so they are parsed as options of
    // config; --root stands before it.
    PosHostRun config(const QStringList &more = {}) {
        return runToEnd(QStringList{"--root", root.path(), "config"} + more);
    }

    TillRoot root;
};

// The text ends with a line break inside [Main], so a test can append a further key to that
// section. The keys left out (timeout, confirmMode, paymentProvider) take defaults that cause no
// warning.
const QByteArray kGoodSettings = "[Main]\nurl=https://pay.example/v2/merchant/\n"
                                 "secretKey=KEY-SECRET-99\nmerchantUserId=1001\nserviceId=77\n";

TEST_F(PosHostConfig, AGoodFileExitsWithZero) {
    writeSettings(kGoodSettings, 0600);

    const PosHostRun run = config();

    EXPECT_EQ(run.exitCode, 0) << run.standardOutput.toStdString();
    EXPECT_TRUE(run.standardOutput.startsWith("Settings file: " + settingsPath().toUtf8() + "\n"));
    // KEY-SECRET-99 has 13 characters; the length is shown in place of the key.
    EXPECT_TRUE(run.standardOutput.contains("secretKey        file     set, 13 characters"));
    // Matching at the end also proves that nothing is printed after the verdict.
    EXPECT_TRUE(run.standardOutput.endsWith("\nNo warnings.\n"))
        << run.standardOutput.toStdString();
    EXPECT_FALSE(run.standardOutput.contains("SECRET"));
    EXPECT_TRUE(run.standardError.isEmpty());
}

TEST_F(PosHostConfig, MistakesExitWithOneAndJsonNamesThem) {
    QByteArray settings = kGoodSettings;
    // One edit gives two of the warnings below: secretkey is an unknown key, and secretKey, now
    // absent, is empty.
    settings.replace("secretKey=", "secretkey=");
    // The bad number adds defaultUsed, and mode 0644 adds readableByOthers.
    writeSettings(settings + "timeout=ten\n", 0644);

    const PosHostRun run = config({"--json"});

    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines().size(), 1);
    // An output that is not JSON becomes an empty object, so the checks below fail instead of
    // reading an empty optional.
    const QJsonObject json = run.json().value_or(QJsonObject());
    EXPECT_EQ(json.value("ok"), false);
    EXPECT_EQ(json.value("file").toObject().value("mode"), "0644");
    QStringList kinds;
    for (const QJsonValue &warning : json.value("warnings").toArray())
        kinds << warning.toObject().value("kind").toString();
    // The comparison is of lists, so the order of the warnings is checked as well as their kinds.
    EXPECT_EQ(kinds, QStringList({"readableByOthers", "defaultUsed", "unknownKey", "emptyValue"}));
    EXPECT_FALSE(run.standardOutput.contains("SECRET"));
}

// Payments final at once, and one mode shared by every till of the service id.
TEST_F(PosHostConfig, ConfirmModeOffIsAWarningAndExitsWithOne) {
    writeSettings(kGoodSettings + "confirmMode=false\n", 0600);

    const PosHostRun run = config({"--json"});

    EXPECT_EQ(run.exitCode, 1);
    const QJsonArray warnings = run.json().value_or(QJsonObject()).value("warnings").toArray();
    // Exactly one warning: the added line is the only thing wrong with this file.
    ASSERT_EQ(warnings.size(), 1) << run.standardOutput.toStdString();
    EXPECT_EQ(warnings.at(0).toObject().value("kind"), "confirmModeOff");
    EXPECT_TRUE(warnings.at(0).toObject().value("text").toString().contains(
        "every till of service id 77 must use the same mode"));
}

// What the other commands refuse to read is named, and still shown.
TEST_F(PosHostConfig, AFileOthersCanWriteIsAWarning) {
    writeSettings(kGoodSettings, 0600);
    // chmod sets the mode exactly, whatever the umask is. 0622 lets group and others write but not
    // read.
    ASSERT_EQ(::chmod(QFile::encodeName(settingsPath()).constData(), 0622), 0);

    const PosHostRun run = config({"--json"});

    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.json().value_or(QJsonObject());
    const QJsonArray warnings = json.value("warnings").toArray();
    ASSERT_FALSE(warnings.isEmpty()) << run.standardOutput.toStdString();
    EXPECT_EQ(warnings.at(0).toObject().value("kind"), "othersCanChange");
    EXPECT_TRUE(warnings.at(0).toObject().value("text").toString().contains(
        settingsPath() + " can be written by others than its owner (mode 0622)"));
    EXPECT_EQ(json.value("settings").toArray().size(), 7);
}

// The check reads the file itself: a plugin that cannot be loaded does not matter.
TEST_F(PosHostConfig, LoadsNoPlugin) {
    writeSettings(kGoodSettings, 0600);

    // The same plugin path makes the info command exit with 2, so a zero here shows that config
    // never tries it.
    const PosHostRun run =
        runToEnd({"--plugin", "/nonexistent/libclickpass.so", "--root", root.path(), "config"});

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
}

// A missing file counts as a warning (1), not as a usage error (2): the report is still printed,
// with the defaults.
TEST_F(PosHostConfig, NoFileExitsWithOne) {
    const PosHostRun run = config();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardOutput.contains("  does not exist\n"));
    EXPECT_TRUE(
        run.standardOutput.contains("the file does not exist: every key takes its default"));
}

// Nothing from the file or its path reaches the terminal raw, in either form.
TEST(PosHostConfigRoot, ControlCharactersInThePathAndTheFileAreEscaped) {
    TillRoot parent;
    const QString root = parent.path() + "/till\x1b[8m";
    // The file goes into a folder of the parent whose name holds an escape sequence. Its second
    // serviceId line replaces the first, and the carriage return stays part of the value.
    const QString settingsPath =
        parent.writeFile("till\x1b[8m" + QString::fromLatin1(clickpass::settings::kFilePath),
                         kGoodSettings + "k\x1b[8m=1\nserviceId=77\rFAKE ROW\n");
    ASSERT_FALSE(settingsPath.isEmpty());

    const PosHostRun text = runToEnd({"--root", root, "config"});
    const PosHostRun json = runToEnd({"--root", root, "config", "--json"});

    EXPECT_EQ(text.exitCode, 1);
    for (const QByteArray &output : {text.standardOutput, json.standardOutput}) {
        EXPECT_FALSE(output.contains('\x1b')) << output.toStdString();
        EXPECT_FALSE(output.contains('\r')) << output.toStdString();
    }
    EXPECT_TRUE(text.standardOutput.contains("Settings file: " + parent.path().toUtf8() +
                                             "/till\\x1b[8m/tillstore/"));
    EXPECT_TRUE(text.standardOutput.contains("unknown key k\\x1b[8m in [Main]"));
    EXPECT_TRUE(text.standardOutput.contains("serviceId        file     77\\rFAKE ROW\n"));
    const QJsonObject parsed = json.json().value_or(QJsonObject());
    // Escaping in the JSON loses nothing: once parsed, the path is again the raw one, while the
    // text form shows \x1b spelled out.
    EXPECT_EQ(parsed.value("file").toObject().value("path"), settingsPath);
}

// A folder whose name is not UTF-8 cannot be named to Qt: said so, not
// "not a directory". The shell passes the byte, which a QString cannot.
TEST(PosHostConfigRoot, ARootThatIsNotUtf8IsAUsageErrorThatSaysSo) {
    TillRoot parent;
    // The byte 0xff occurs in no valid UTF-8 text. The name is put together as bytes for that
    // reason.
    const QByteArray root = QFile::encodeName(parent.path()) + "/till\xff";
    // The folder really exists, so a complaint that it is not a directory would be false.
    ASSERT_EQ(::mkdir(root.constData(), 0700), 0);
    QProcess process;
    QProcessEnvironment environment = e2e::environmentWithoutDisplay();
    // A fixed UTF-8 locale keeps the result independent of the one the tests are started in.
    environment.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(environment);
    // After -c and its script, sh takes the next argument as $0 and the one after as $1: the
    // program and the parent folder. printf turns \377 into the byte 0xff, and exec replaces the
    // shell, so the exit status read below is that of pos-host.
    process.start("/bin/sh", {"-c", "exec \"$0\" --root \"$(printf '%s/till\\377' \"$1\")\" config",
                              e2e::posHostExecutable(), parent.path()});
    ASSERT_TRUE(process.waitForFinished(120000));

    EXPECT_EQ(process.exitCode(), 2);
    const QByteArray error = process.readAllStandardError();
    EXPECT_TRUE(error.contains("the value of --root is not valid UTF-8 text"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("not a directory")) << error.toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

// Unlike a missing settings file, a missing root stops the run before any report: the reason goes
// to standard error and standard output stays empty.
TEST(PosHostConfigRoot, ARootThatIsNoDirectoryIsAUsageError) {
    const PosHostRun run = runToEnd({"--root", "/nonexistent/root", "config"});

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardError.contains("--root is not a directory"));
    EXPECT_TRUE(run.standardOutput.isEmpty());
}

} // namespace
