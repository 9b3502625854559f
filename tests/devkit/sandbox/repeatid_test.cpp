#include "faultfixture.h"

namespace {

using RepeatIdFixture = FaultFixture;

TEST_F(RepeatIdFixture, ASuccessCarriesTheLatestIdAndMakesNoPayment) {
    setConfirmation(true);
    const QString first = idOf(pay("1.00", "t1"));
    const QString latest = idOf(pay("2.00", "t2"));
    addFault(R"({"request":"payment","fault":"repeat_id","count":2})");

    for (int i = 0; i < 2; ++i) {
        const HttpOutcome repeated = pay("3.00", "t3");
        EXPECT_EQ(repeated.status, 200);
        EXPECT_EQ(errorCodeOf(repeated), 0) << repeated.body;
        EXPECT_EQ(idOf(repeated), latest) << "not " << first.toStdString();
        EXPECT_EQ(repeated.json().value("payment_status").toInt(), 1) << "as a payment now";
    }
    EXPECT_EQ(paymentCount(), 2);
    EXPECT_EQ(ledgerEntry(latest).value("amount").toString(), "2.00");
    EXPECT_EQ(stateOf(latest.toStdString()), "pending");
    EXPECT_EQ(lastOutcome("/v2/merchant/click_pass/payment"),
              "fault repeat_id before: id " + latest.toStdString() +
                  " of an earlier payment, no payment made");

    // The token was not used: the service never saw the payment.
    const HttpOutcome paid = pay("3.00", "t3");
    EXPECT_EQ(errorCodeOf(paid), 0) << paid.body;
    EXPECT_GT(idOf(paid).toULongLong(), latest.toULongLong());
    EXPECT_EQ(paymentCount(), 3);
}

TEST_F(RepeatIdFixture, ARefusalCarriesTheLatestIdWithTheOrderedShape) {
    const QString latest = idOf(pay("1.00", "t1"));
    addFault(R"({"request":"payment","fault":"repeat_id","reply":"refusal","status":409,)"
             R"("code":-5,"note":"Повтор"})");
    const HttpOutcome repeated = pay("2.00", "t2");
    EXPECT_EQ(repeated.status, 409);
    EXPECT_EQ(repeated.json(), (QJsonObject{{"error_code", -5},
                                            {"error_note", "Повтор"},
                                            {"payment_id", latest.toLongLong()}}))
        << repeated.body;
    EXPECT_EQ(paymentCount(), 1);
    EXPECT_EQ(stateOf(latest.toStdString()), "confirmed");
}

TEST_F(RepeatIdFixture, ARefusalWithoutShapeIsThePlannedOne) {
    const QString latest = idOf(pay("1.00", "t1"));
    addFault(R"({"request":"payment","fault":"repeat_id","reply":"refusal"})");
    const HttpOutcome repeated = pay("2.00", "t2");
    EXPECT_EQ(repeated.status, 200);
    EXPECT_EQ(errorCodeOf(repeated), -90);
    EXPECT_EQ(idOf(repeated), latest);
    EXPECT_EQ(paymentCount(), 1);
}

TEST_F(RepeatIdFixture, TheRepeatedIdKeepsTheFormOfTheServicesIds) {
    sandbox::ServiceSettings stringIds;
    stringIds.stringIds = true;
    start(stringIds);
    const QString latest = idOf(pay("1.00", "t1"));
    addFault(R"({"request":"payment","fault":"repeat_id"})");
    const HttpOutcome repeated = pay("2.00", "t2");
    ASSERT_TRUE(repeated.json().value("payment_id").isString()) << repeated.body;
    EXPECT_EQ(repeated.json().value("payment_id").toString(), latest);
}

TEST_F(RepeatIdFixture, AnOrderWithoutAPaymentToRepeatIsRefused) {
    const HttpOutcome refused =
        control("POST", "fault", R"({"request":"payment","fault":"repeat_id"})");
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.json().value("error").toString().contains("repeat_id")) << refused.body;
    EXPECT_EQ(errorCodeOf(pay("1.00", "t1")), 0) << "the plan is empty";
    EXPECT_EQ(paymentCount(), 1);
}

} // namespace
