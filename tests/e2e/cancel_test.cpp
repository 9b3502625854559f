#include "rowname.h"
#include "sessionfixture.h"

using namespace e2e;

namespace {

class CancelTest : public OnOffSessionTest {};

TEST_P(CancelTest, CancelReversesOnlyThePaymentItNames) {
    startAll(GetParam().on);
    // Two payments are needed: the second one shows that the cancel did not touch its neighbour.
    const QString first = payOrFail(1500);
    const QString second = payOrFail(2500);

    const QJsonObject cancelled = send(cancelLine(first, 1500));
    EXPECT_TRUE(cancelled.value("success").toBool()) << answerText(cancelled);
    EXPECT_EQ(cancelled.value("additionalInfo").toObject().value("rrn").toString(), first);
    EXPECT_EQ(stateOf(first), "reversed");
    EXPECT_EQ(stateOf(second), "confirmed");
}

TEST_P(CancelTest, SecondCancelOfOnePaymentIsRefused) {
    startAll(GetParam().on);
    const QString paid = payOrFail(300);
    ASSERT_TRUE(send(cancelLine(paid)).value("success").toBool());

    // A refusal must carry a code other than 0 and a Russian text, and the payment must stay
    // reversed.
    const QJsonObject again = send(cancelLine(paid));
    EXPECT_FALSE(again.value("success").toBool());
    EXPECT_NE(again.value("code").toInt(), 0);
    EXPECT_FALSE(again.value("message").toObject().value("ru").toString().isEmpty());
    EXPECT_EQ(stateOf(paid), "reversed");
}

TEST_P(CancelTest, CancelOfAnUnknownPaymentIsRefusedAndChangesNothing) {
    startAll(GetParam().on);
    const QString paid = payOrFail(300);
    // This relies on the sandbox not having given out the id 123.
    const QJsonObject answer = send(cancelLine("123"));
    EXPECT_FALSE(answer.value("success").toBool());
    EXPECT_NE(answer.value("code").toInt(), 0);
    EXPECT_EQ(stateOf(paid), "confirmed");
}

INSTANTIATE_TEST_SUITE_P(Modes, CancelTest, ::testing::ValuesIn(confirmationModes), RowName());

// The one-shot commands: a new plugin instance for each, exit status by answer.
TEST(OneShotCommands, PayDeliverAndCancelEachInItsOwnProcess) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
    TillRoot root;
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));

    const PosHostRun paid = runPosHostWithPlugin(
        root.path(), {"pay", "--sum", "4200", "--token", freshToken(), "--cashbox", "CB-9"});
    ASSERT_EQ(paid.exitCode, 0) << paid.standardError.constData();
    ASSERT_TRUE(paid.json().has_value());
    const QString rrn = paid.json()->value("rrn").toString();
    ASSERT_FALSE(rrn.isEmpty());
    // The sum on the command line is in hundredths, so 4200 is recorded as "42.00".
    EXPECT_EQ(sandbox.payment(rrn)->value("amount").toString(), "42.00");
    EXPECT_EQ(sandbox.payment(rrn)->value("state").toString(), "confirmed");

    const PosHostRun delivered =
        runPosHostWithPlugin(root.path(), {"send-ofd", "--rrn", rrn, "--qr", "receipt-qr"});
    EXPECT_EQ(delivered.exitCode, 0);
    EXPECT_EQ(delivered.json(), (QJsonObject{{"delivered", true}}));
    EXPECT_EQ(sandbox.payment(rrn)->value("qr").toString(), "receipt-qr");

    const PosHostRun cancelled = runPosHostWithPlugin(root.path(), {"cancel", "--rrn", rrn});
    EXPECT_EQ(cancelled.exitCode, 0) << cancelled.standardError.constData();
    EXPECT_EQ(sandbox.payment(rrn)->value("state").toString(), "reversed");

    // The repeated cancel reaches a payment already reversed. The refusal shows in the exit
    // status, and the answer is still printed as JSON.
    const PosHostRun again = runPosHostWithPlugin(root.path(), {"cancel", "--rrn", rrn});
    EXPECT_EQ(again.exitCode, 1);
    ASSERT_TRUE(again.json().has_value());
    EXPECT_FALSE(again.json()->value("success").toBool());
}

} // namespace
