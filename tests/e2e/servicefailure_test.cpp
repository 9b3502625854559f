/*
 * Puts the plugin in front of a service that refuses, fails or cannot be reached, and checks the
 * exit status, the message for the cashier and what the ledger holds afterwards. Most tests start
 * a sandbox, write settings for it, set a fault if one is needed and then make one payment in a
 * host process of its own. The last two groups look at what the programs print: that secrets stay
 * out of it, and that settings open to other users bring a warning.
 */
#include "e2e.h"
#include "rowname.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Missing JSON or a missing message gives an empty object, so a test comparing its fields fails
// with a readable difference and does not read an empty optional.
QJsonObject messageOf(const PosHostRun &run) {
    return run.json().value_or(QJsonObject()).value("message").toObject();
}

// The debug level makes the host print more, which gives the searches for secrets in its output
// more to look through.
PosHostRun payThrough(const TillRoot &root, const QString &token) {
    return runPosHostWithPlugin(root.path(), {"--log-level", "debug", "pay", "--sum", "100",
                                              "--token", token, "--cashbox", "CB-1"});
}

TEST(ServiceFailure, WrongSecretKeyIsRefusedWithAClearMessageAndTakesNoMoney) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
    TillRoot root;
    PluginSettings settings = sandbox.pluginSettings(true);
    // The key is an unusual text so that finding it in the output can only mean that it was
    // printed.
    const QString wrongKey = "not-the-merchant-key-5c1e";
    // The other settings stay as the sandbox gave them, so the signature is the only thing wrong.
    settings.secretKey = wrongKey;
    ASSERT_TRUE(root.writeSettings(settings));

    const PosHostRun run = payThrough(root, freshToken());
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_TRUE(run.json().has_value()) << run.standardError.constData();
    EXPECT_FALSE(run.json()->value("success").toBool());
    EXPECT_NE(run.json()->value("code").toInt(), 0);
    EXPECT_EQ(messageOf(run).value("ru").toString(), "Неверная подпись запроса");
    EXPECT_TRUE(run.standardError.contains("Неверная подпись запроса"));
    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << qPrintable(sandbox.readFailure());
    EXPECT_TRUE(payments->isEmpty());
    EXPECT_FALSE(run.standardError.contains(wrongKey.toUtf8()));
    EXPECT_FALSE(run.standardOutput.contains(wrongKey.toUtf8()));
}

TEST(ServiceFailure, UnreachableServiceGivesConnectionMessage) {
    const quint16 port = closedLoopbackPort();
    ASSERT_NE(port, 0);
    TillRoot root;
    // No sandbox runs in this test, so the settings are filled in by hand around a port where
    // nothing listens.
    PluginSettings settings;
    settings.url = QString("http://127.0.0.1:%1/v2/merchant/").arg(port);
    settings.secretKey = "k";
    settings.merchantUserId = "1001";
    settings.serviceId = "77";
    settings.timeout = 2;
    ASSERT_TRUE(root.writeSettings(settings));

    const PosHostRun run = payThrough(root, freshToken());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_TRUE(run.json().has_value()) << run.standardError.constData();
    EXPECT_FALSE(run.json()->value("success").toBool());
    // toString() gives an empty text for an absent field as well, so this accepts an rrn that is
    // empty or left out.
    EXPECT_EQ(run.json()->value("rrn").toString(), "");
    EXPECT_EQ(messageOf(run).value("id").toString(), "restClientConnectionError");
    EXPECT_EQ(messageOf(run).value("ru").toString(), "Нет связи с сервером");

    // The id belongs to no payment, which does not matter here because the request reaches no
    // service.
    const PosHostRun cancel = runPosHostWithPlugin(root.path(), {"cancel", "--rrn", "4710103925"});
    EXPECT_EQ(cancel.exitCode, 1);
    EXPECT_EQ(messageOf(cancel).value("ru").toString(), "Нет связи с сервером");

    const PosHostRun ofd =
        runPosHostWithPlugin(root.path(), {"send-ofd", "--rrn", "4710103925", "--qr", "q"});
    EXPECT_EQ(ofd.exitCode, 1);
    // Unlike a payment or a cancel, a failed delivery is answered by the flag alone, without a
    // message.
    EXPECT_EQ(ofd.json(), (QJsonObject{{"delivered", false}}));
}

struct StatusRefusalCase {
    const char *request; // the one the service refuses
    int status;

    // Builds the row label from the request and the status, such as "payment_400". GoogleTest
    // takes only letters, digits and underscores in such names.
    std::string name() const { return std::string(request) + "_" + std::to_string(status); }
};

class RefusalUnderHttpStatus : public ::testing::TestWithParam<StatusRefusalCase> {};

// The service's own word reaches the cashier whatever status it came under,
// and a refused payment takes no money.
TEST_P(RefusalUnderHttpStatus, ReachesTheHostWithTheServicesCodeAndNote) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
    TillRoot root;
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));
    // The fault has to be in place before the host runs, as the payment is made at once.
    ASSERT_TRUE(sandbox.fault(QJsonObject{
        {"request", GetParam().request}, {"fault", "refuse"}, {"status", GetParam().status}}));

    const PosHostRun run = payThrough(root, freshToken());
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_TRUE(run.json().has_value()) << run.standardError.constData();
    EXPECT_FALSE(run.json()->value("success").toBool());
    // The code and the text are the same for 200, 400 and 500: the status must not replace what
    // the service said in the body.
    EXPECT_EQ(run.json()->value("code").toInt(), -90);
    EXPECT_EQ(messageOf(run).value("ru").toString(), "Сервис отказал в операции");
    EXPECT_TRUE(run.standardError.contains("Сервер вернул сообщение об ошибке: Сервис отказал"));
    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << qPrintable(sandbox.readFailure());
    EXPECT_TRUE(payments->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Statuses, RefusalUnderHttpStatus,
                         ::testing::Values(StatusRefusalCase{"payment", 200},
                                           StatusRefusalCase{"payment", 400},
                                           StatusRefusalCase{"payment", 500}),
                         RowName());

struct RefusalStatus {
    int status;

    std::string name() const { return "status" + std::to_string(status); }
};

class ConfirmationRefusal : public ::testing::TestWithParam<RefusalStatus> {};

// Only a refusal in a completed exchange is the service's settled word on a
// confirmation; under an HTTP error status (which the host's REST client
// reports as a failed exchange, without the status) the payment is undone.
TEST_P(ConfirmationRefusal, IsSettledOnlyInACompletedExchange) {
    const int status = GetParam().status;
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
    TillRoot root;
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));
    // Only the confirmation is refused. The payment request before it goes through, which is why
    // the ledger holds one payment below.
    ASSERT_TRUE(sandbox.fault(
        QJsonObject{{"request", "confirm"}, {"fault", "refuse"}, {"status", status}}));

    const PosHostRun run = payThrough(root, freshToken());
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_TRUE(run.json().has_value()) << run.standardError.constData();
    EXPECT_FALSE(run.json()->value("success").toBool());
    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << qPrintable(sandbox.readFailure());
    // This has to be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(payments->size(), 1);
    const QString state = payments->at(0).toObject().value("state").toString();
    // With 200 the refusal is final: the payment stays pending and the service's own code is
    // passed on. With 409, 500 or 504 the plugin reverses the payment, answers with a message of
    // its own and names the reversed payment in additionalInfo.
    if (status == 200) {
        EXPECT_EQ(state, "pending");
        EXPECT_EQ(run.json()->value("code").toInt(), -90);
        EXPECT_EQ(messageOf(run).value("ru").toString(), "Сервис отказал в операции");
    } else {
        EXPECT_EQ(state, "reversed");
        EXPECT_EQ(messageOf(run).value("id").toString(), "requestUnconfirmedPaymentReversed");
        // Going through a variant reads the id whether the ledger holds it as a number or as a
        // string; toString() on the JSON value would give an empty text for a number.
        EXPECT_EQ(run.json()->value("additionalInfo").toObject().value("rrn").toString(),
                  payments->at(0).toObject().value("id").toVariant().toString());
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, ConfirmationRefusal,
                         ::testing::Values(RefusalStatus{200}, RefusalStatus{409},
                                           RefusalStatus{500}, RefusalStatus{504}),
                         RowName());

// Neither the token, the key nor the Auth value may show in what the programs print.
TEST(Secrecy, NoSecretInAnyOutputOfAFullSession) {
    // The key is set here so that the test knows the exact text to search for.
    SandboxOptions options;
    options.secretKey = "merchant-secret-7f3a9d";
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start(options)) << qPrintable(sandbox.error());
    TillRoot root;
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));
    PosHostSession session;
    ASSERT_TRUE(session.start(root.path(), {"--log-level", "debug"}));

    // The token is kept because it is used twice. The second payment is refused, so the log also
    // covers a refusal, besides a payment, a delivery and a cancel.
    const QString token = freshToken();
    const auto paid = session.send(payLine(100, token, "CB-1"));
    ASSERT_TRUE(paid.has_value());
    ASSERT_TRUE(paid->value("success").toBool());
    const QString rrn = paid->value("rrn").toString();
    ASSERT_TRUE(session.send(ofdMessageLine(rrn, "qr")).has_value());
    ASSERT_TRUE(session.send(payLine(100, token, "CB-1")).has_value()); // refused: used token
    ASSERT_TRUE(session.send(cancelLine(rrn)).has_value());
    const QByteArray log = session.standardError();
    ASSERT_EQ(session.finish(), 0);

    const QByteArray sandboxOutput = sandbox.standardOutput() + sandbox.standardError();
    // Shows that debug lines did reach the log. Without them the searches below would pass on a
    // log that had nothing to reveal.
    EXPECT_TRUE(log.contains("Подтверждение операции")) << "debug lines expected";
    for (const QByteArray &secret : {token.toUtf8(), options.secretKey}) {
        EXPECT_FALSE(log.contains(secret)) << secret.constData();
        EXPECT_FALSE(sandboxOutput.contains(secret)) << secret.constData();
    }
    // An Auth value holds the merchant user id followed by a colon, so this finds one without
    // knowing its signature or time.
    EXPECT_FALSE(log.contains("1001:")) << "an Auth value was logged";
}

struct ModeCase {
    mode_t mode;
    bool warned;

    // The mode is printed in octal to match the way it is written: 0640 is 416 in decimal and
    // gives "Mode0640".
    std::string name() const { return "Mode0" + QString::number(mode, 8).toStdString(); }
};

class SettingsModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SettingsModeTest, SettingsReadableByOthersAreWarnedAbout) {
    TillRoot root;
    PluginSettings settings;
    settings.secretKey = "k";
    ASSERT_TRUE(root.writeSettings(settings, GetParam().mode));
    // The info command is enough, since the warning comes from loading the settings and no service
    // has to be reached.
    const PosHostRun run = runPosHostWithPlugin(root.path(), {"info"});
    // Loose permissions bring only a warning; the command must still succeed.
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    // Comparing with the expected flag tests both ways: the warning must appear for open files and
    // be absent for private ones.
    EXPECT_EQ(run.standardError.contains("установите права доступа 600"), GetParam().warned)
        << run.standardError.constData();
}

// A 4 in the second digit lets the group read the file and in the third digit everyone else. 0640
// and 0604 test each alone and 0644 both, while 0600 and 0400 leave the file to its owner.
INSTANTIATE_TEST_SUITE_P(Modes, SettingsModeTest,
                         ::testing::Values(ModeCase{0600, false}, ModeCase{0400, false},
                                           ModeCase{0640, true}, ModeCase{0644, true},
                                           ModeCase{0604, true}),
                         RowName());

} // namespace
