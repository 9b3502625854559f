#include "rowname.h"
#include "sessionfixture.h"

#include <QJsonValue>

using namespace e2e;

namespace {

// On: the sandbox gives its payment ids as strings.
class FiscalDataTest : public OnOffSessionTest {};

TEST_P(FiscalDataTest, QrTextIsStoredUnderThePaymentItNames) {
    SandboxOptions options;
    options.stringIds = GetParam().on;
    startAll(true, options);
    const QString first = payOrFail(1000);
    const QString second = payOrFail(2000);
    ASSERT_NE(first, second);

    const QString qr = "t=20240101T1200&s=20.00&fn=9999078900004312&i=118&fp=3826380429&n=1";
    EXPECT_EQ(send(ofdMessageLine(second, qr)), (QJsonObject{{"delivered", true}}));

    const auto stored = sandbox.payment(second);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("qr").toString(), qr);
    EXPECT_EQ(stored->value("state").toString(), "confirmed");
    const auto untouched = sandbox.payment(first);
    ASSERT_TRUE(untouched.has_value());
    EXPECT_TRUE(untouched->value("qr").isNull());
}

TEST_P(FiscalDataTest, DataForAPaymentTheServiceNeverMadeIsNotDelivered) {
    SandboxOptions options;
    options.stringIds = GetParam().on;
    startAll(false, options);
    const QString paid = payOrFail(500);

    EXPECT_EQ(send(ofdMessageLine("1", "qr text")), (QJsonObject{{"delivered", false}}));
    EXPECT_EQ(send(ofdMessageLine("not a number", "qr text")), (QJsonObject{{"delivered", false}}));
    EXPECT_TRUE(sandbox.payment(paid)->value("qr").isNull());
    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << qPrintable(sandbox.readFailure());
    EXPECT_EQ(payments->size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ids, FiscalDataTest,
                         ::testing::Values(OnOffRow{"NumericIds", false},
                                           OnOffRow{"StringIds", true}),
                         RowName());

TEST_F(SessionTest, MessageOfAnotherKindSendsNothing) {
    startAll(false);
    const QString paid = payOrFail(500);
    QJsonObject line = ofdMessageLine(paid, "qr text");
    QJsonObject message = line.value("message").toObject();
    // Only the type is changed; the payment id is real, so nothing else gives a reason to refuse.
    message.insert("messagetype", "SendOfdData");
    line.insert("message", message);

    EXPECT_EQ(send(line), (QJsonObject{{"delivered", false}}));
    EXPECT_TRUE(sandbox.payment(paid)->value("qr").isNull());
    EXPECT_TRUE(session.standardError().contains("Неизвестный тип сообщения"));
}

} // namespace
