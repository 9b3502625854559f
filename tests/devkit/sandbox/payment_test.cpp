/*
 * Checks the sandbox's payment rules through its HTTP interface: tests send requests with the
 * fixture's helpers, compare the error code, and mostly read the ledger to see that the stored
 * state agrees with the reply. A payment is confirmed at once when the confirmation mode is off
 * and starts as pending when it is on; a pending one can become confirmed, reversed or expired,
 * and a confirmed one can be reversed. Expiry is tested by moving the clock with advanceSeconds.
 * Fixtures that need other settings start the service themselves in SetUp, and two tables cover
 * amounts and malformed bodies.
 */
#include "rowname.h"
#include "sandboxfixture.h"

#include <QRegularExpression>

namespace {

using PaymentFixture = SandboxFixture;

// No confirm call is made: status 2 in the reply and "confirmed" in the ledger must come from the
// payment request alone.
TEST_F(PaymentFixture, ModeOffConfirmsAtOnceAndRepliesWithCardData) {
    const HttpOutcome reply = pay("12.30", "token-a", "KASSA-7");
    ASSERT_EQ(errorCodeOf(reply), 0) << reply.body;
    const QJsonObject json = reply.json();
    // Qt calls every JSON number a double, so this says that the id is a number and not text, the
    // form used unless stringIds is set.
    EXPECT_TRUE(json.value("payment_id").isDouble());
    EXPECT_EQ(json.value("payment_status").toInt(), 2);
    EXPECT_FALSE(json.value("card_type").toString().isEmpty());
    // Six digits, six asterisks, four digits: the middle of the card number stays masked.
    EXPECT_TRUE(QRegularExpression("^[0-9]{6}\\*{6}[0-9]{4}$")
                    .match(json.value("card_number").toString())
                    .hasMatch())
        << json.value("card_number").toString().toStdString();
    EXPECT_TRUE(json.value("phone_number").isString());

    const QJsonObject entry = ledgerEntry(idOf(reply));
    EXPECT_EQ(entry.value("state").toString(), "confirmed");
    // The amount is kept as text, so the zero at the end of 12.30 survives.
    EXPECT_EQ(entry.value("amount").toString(), "12.30");
    EXPECT_EQ(entry.value("cashbox").toString(), "KASSA-7");
    // Null until a fiscal QR is submitted for this payment.
    EXPECT_TRUE(entry.value("qr").isNull());
    EXPECT_EQ(ledger().value("confirmation_mode").toString(), "off");
}

// Status 1 goes with "pending" and status 2 with "confirmed"; the id must stay the same from one
// reply to the next.
TEST_F(PaymentFixture, ModeOnKeepsPaymentPendingUntilConfirmed) {
    const HttpOutcome on = setConfirmation(true);
    EXPECT_EQ(on.json().value("error_note").toString(), "Режим подтверждения включен");
    const HttpOutcome reply = pay("5.00", "token-b");
    ASSERT_EQ(errorCodeOf(reply), 0) << reply.body;
    EXPECT_EQ(reply.json().value("payment_status").toInt(), 1);
    const QString id = idOf(reply);
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "pending");

    const HttpOutcome confirmed = confirm(id.toStdString());
    ASSERT_EQ(errorCodeOf(confirmed), 0) << confirmed.body;
    EXPECT_EQ(idOf(confirmed), id);
    EXPECT_EQ(confirmed.json().value("payment_status").toInt(), 2);
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "confirmed");

    // A second confirmation charges nothing more and changes nothing.
    EXPECT_EQ(errorCodeOf(confirm(id.toStdString())), 0);
    EXPECT_EQ(ledger().value("payments").toArray().size(), 1);
}

// The mode is switched on first, so that switching it off is a real change and not just the
// starting state.
TEST_F(PaymentFixture, SwitchingModeOffConfirmsLaterPaymentsAtOnce) {
    setConfirmation(true);
    const HttpOutcome off = setConfirmation(false);
    EXPECT_EQ(errorCodeOf(off), 0);
    EXPECT_EQ(off.json().value("error_note").toString(), "Режим подтверждения выключен");
    EXPECT_EQ(ledger().value("confirmation_mode").toString(), "off");
    EXPECT_EQ(ledgerEntry(idOf(pay("1.00", "token-c"))).value("state").toString(), "confirmed");
}

// The lower bound 4710103925 is above 4294967295, the largest unsigned 32-bit number, so ids are
// compared as 64-bit values. A reset forgets the payments but does not set the numbering back, so
// an id from before it cannot come to mean a later payment.
TEST_F(PaymentFixture, IdsAreDecimalAndNeverRepeat) {
    const QString first = idOf(pay("1.00", "t1"));
    const QString second = idOf(pay("1.00", "t2"));
    EXPECT_TRUE(QRegularExpression("^[0-9]+$").match(first).hasMatch());
    EXPECT_GE(first.toULongLong(), 4710103925ULL);
    EXPECT_GT(second.toULongLong(), first.toULongLong());
    control("POST", "reset");
    EXPECT_GT(idOf(pay("1.00", "t3")).toULongLong(), second.toULongLong());
}

class ExpiryFixture : public SandboxFixture {
protected:
    // Starts the service with a window of one second in place of the base class's own SetUp. The
    // mode has to be on, since otherwise payments would be confirmed at once and nothing could
    // expire.
    void SetUp() override {
        sandbox::ServiceSettings shortWindow;
        shortWindow.confirmWindow = std::chrono::seconds(1);
        start(shortWindow);
        setConfirmation(true);
    }
};

TEST_F(ExpiryFixture, PendingPaymentExpiresWhenTheWindowEnds) {
    const QString id = idOf(pay("3.00", "token-e"));
    advanceSeconds(0.999);
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "pending");
    advanceSeconds(0.001);
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "expired");
    EXPECT_EQ(errorCodeOf(confirm(id.toStdString())), -42);
    EXPECT_EQ(errorCodeOf(reverse(id.toStdString())), -42);
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "expired");
}

// Confirmed at 0.5 s and read again at 10.5 s, far past the window: a confirmed payment no longer
// expires.
TEST_F(ExpiryFixture, ConfirmedInTimeStaysConfirmed) {
    const QString id = idOf(pay("3.00", "token-f"));
    advanceSeconds(0.5);
    EXPECT_EQ(errorCodeOf(confirm(id.toStdString())), 0);
    advanceSeconds(10);
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "confirmed");
}

struct AmountCase {
    const char *name;
    const char *amount;
    bool accepted;
};

// SandboxFixture already brings the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class AmountCases : public SandboxFixture, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountCases, OnlyPositiveWithTwoDecimals) {
    const HttpOutcome reply = pay(GetParam().amount, "token-amount");
    // A refused amount gives -23 and must leave no entry behind, which the count below checks.
    EXPECT_EQ(errorCodeOf(reply), GetParam().accepted ? 0 : -23) << reply.body;
    EXPECT_EQ(ledger().value("payments").toArray().size(), GetParam().accepted ? 1 : 0);
    if (GetParam().accepted) {
        // The ledger must return the very text that was sent, with no rounding or reformatting.
        EXPECT_EQ(ledgerEntry(idOf(reply)).value("amount").toString(), GetParam().amount);
    }
}

// The row named largest is 2147483647 when counted in hundredths, the greatest signed 32-bit
// value. Most refused rows are texts that a lenient number parser would accept, such as "+1.00",
// "1.0", " 1.00" or "1e2".
INSTANTIATE_TEST_SUITE_P(
    Table, AmountCases,
    ::testing::Values(
        AmountCase{"oneTiyin", "0.01", true}, AmountCase{"one", "1.00", true},
        AmountCase{"withTiyins", "123.45", true}, AmountCase{"largest", "21474836.47", true},
        AmountCase{"zero", "0.00", false}, AmountCase{"negative", "-1.00", false},
        AmountCase{"negativeTiyin", "-0.01", false}, AmountCase{"plusSign", "+1.00", false},
        AmountCase{"noDecimals", "1", false}, AmountCase{"oneDecimal", "1.0", false},
        AmountCase{"threeDecimals", "1.000", false}, AmountCase{"leadingZero", "01.00", false},
        AmountCase{"noWholePart", ".50", false}, AmountCase{"decimalComma", "1,00", false},
        AmountCase{"leadingSpace", " 1.00", false}, AmountCase{"exponent", "1e2", false},
        AmountCase{"letters", "abc", false}, AmountCase{"empty", "", false},
        AmountCase{"tooLarge", "1234567890123456.00", false}),
    RowName());

// The second payment asks for another amount, so it is the token alone that gets it refused. A
// used token gives -31, an empty one -30.
TEST_F(PaymentFixture, TokenIsOneTime) {
    EXPECT_EQ(errorCodeOf(pay("1.00", "same-token")), 0);
    const HttpOutcome again = pay("2.00", "same-token");
    EXPECT_EQ(errorCodeOf(again), -31);
    EXPECT_FALSE(again.json().contains("payment_id"));
    EXPECT_EQ(ledger().value("payments").toArray().size(), 1);
    EXPECT_EQ(errorCodeOf(pay("1.00", "")), -30);
}

// The second fetch must bring a different token, and the first one must still pay after it:
// issuing a token does not cancel an earlier one.
TEST_F(PaymentFixture, IssuedTokenPaysOnce) {
    HttpCall fetch;
    fetch.url = serviceUrl("");
    const std::string token = perform(fetch).json().value("otp").toString().toStdString();
    ASSERT_FALSE(token.empty());
    EXPECT_NE(perform(fetch).json().value("otp").toString().toStdString(), token);
    EXPECT_EQ(errorCodeOf(pay("1.00", token)), 0);
    EXPECT_EQ(errorCodeOf(pay("1.00", token)), -31);
}

// "1.5" is refused for its single decimal. The token may be marked as used only once a payment
// goes through, or a corrected retry would get -31.
TEST_F(PaymentFixture, RefusedPaymentDoesNotUseUpTheToken) {
    EXPECT_EQ(errorCodeOf(pay("1.5", "kept-token")), -23);
    EXPECT_EQ(errorCodeOf(pay("1.50", "kept-token")), 0);
}

// The body is sent exactly as written, so a row can hold text that is not JSON at all.
struct BodyCase {
    const char *name;
    const char *path;
    const char *body;
    int expectedCode;
};

class BodyCases : public SandboxFixture, public ::testing::WithParamInterface<BodyCase> {};

// Besides the code, a refusal must carry a note and must leave the ledger without payments.
TEST_P(BodyCases, RefusesMalformedBodies) {
    const HttpOutcome reply = call("POST", GetParam().path, std::string(GetParam().body));
    EXPECT_EQ(errorCodeOf(reply), GetParam().expectedCode) << reply.body;
    EXPECT_FALSE(reply.json().value("error_note").toString().isEmpty());
    EXPECT_TRUE(ledger().value("payments").toArray().isEmpty());
}

const char *const paymentPath = "click_pass/payment";
const char *const confirmPath = "click_pass/confirm";
const char *const ofdPath = "payment/ofd_data/submit_qrcode";

// The codes follow the order of the checks: -20 when the body is not a JSON object, -21 when a
// field is missing or has the wrong type, -22 for another service, -40 for an unknown payment.
// otherServiceConfirm shows that order: no payment exists here, yet the answer is -22 and not -40.
// The types differ by endpoint: payment and confirm want service_id as text, while the OFD request
// wants service_id and payment_id as numbers, and whole ones.
INSTANTIATE_TEST_SUITE_P(
    Table, BodyCases,
    ::testing::Values(
        BodyCase{"notJson", paymentPath, "service_id=77", -20},
        BodyCase{"emptyBody", paymentPath, "", -20}, BodyCase{"array", paymentPath, "[]", -20},
        BodyCase{"numericServiceId", paymentPath,
                 R"({"service_id":77,"otp_data":"t","amount":"1.00","cashbox_code":"K"})", -21},
        BodyCase{"numericToken", paymentPath,
                 R"({"service_id":"77","otp_data":5,"amount":"1.00","cashbox_code":"K"})", -21},
        BodyCase{"numericAmount", paymentPath,
                 R"({"service_id":"77","otp_data":"t","amount":1.00,"cashbox_code":"K"})", -21},
        BodyCase{"noCashbox", paymentPath, R"({"service_id":"77","otp_data":"t","amount":"1.00"})",
                 -21},
        BodyCase{"otherServicePayment", paymentPath,
                 R"({"service_id":"78","otp_data":"t","amount":"1.00","cashbox_code":"K"})", -22},
        BodyCase{"numericPaymentIdInConfirm", confirmPath,
                 R"({"service_id":"77","payment_id":4710103925})", -21},
        BodyCase{"otherServiceConfirm", confirmPath,
                 R"({"service_id":"78","payment_id":"4710103925"})", -22},
        BodyCase{"unknownPaymentConfirm", confirmPath, R"({"service_id":"77","payment_id":"1"})",
                 -40},
        BodyCase{"lettersInPaymentId", confirmPath, R"({"service_id":"77","payment_id":"12a"})",
                 -40},
        BodyCase{"stringServiceIdInOfd", ofdPath,
                 R"({"service_id":"77","payment_id":4710103925,"qrcode":"q"})", -21},
        BodyCase{"stringPaymentIdInOfd", ofdPath,
                 R"({"service_id":77,"payment_id":"4710103925","qrcode":"q"})", -21},
        BodyCase{"fractionalPaymentIdInOfd", ofdPath,
                 R"({"service_id":77,"payment_id":4710103925.5,"qrcode":"q"})", -21},
        BodyCase{"noQrInOfd", ofdPath, R"({"service_id":77,"payment_id":4710103925})", -21},
        BodyCase{"otherServiceOfd", ofdPath,
                 R"({"service_id":78,"payment_id":4710103925,"qrcode":"q"})", -22},
        BodyCase{"unknownPaymentOfd", ofdPath, R"({"service_id":77,"payment_id":1,"qrcode":"q"})",
                 -40}),
    RowName());

// The service here is 77. The payment named in the reversal does exist, so only the 78 in the path
// can cause the refusal, and neither the mode nor the payment may change.
TEST_F(PaymentFixture, ServiceIdInThePathMustBeOurs) {
    const QString id = idOf(pay("1.00", "t"));
    EXPECT_EQ(errorCodeOf(call("PUT", "click_pass/confirmation/78", std::string("{}"))), -22);
    EXPECT_EQ(errorCodeOf(call("DELETE", "payment/reversal/78/" + id.toStdString())), -22);
    EXPECT_EQ(ledger().value("confirmation_mode").toString(), "off");
    EXPECT_EQ(ledgerEntry(id).value("state").toString(), "confirmed");
}

// An empty body fails like one that is not JSON, and the mode must not be switched before the body
// has been checked.
TEST_F(PaymentFixture, ModeOnNeedsAJsonObjectBody) {
    EXPECT_EQ(errorCodeOf(call("PUT", "click_pass/confirmation/77", std::string())), -20);
    EXPECT_EQ(ledger().value("confirmation_mode").toString(), "off");
}

// The order matters: the first payment is made while the mode is off and so is confirmed, the
// second after the switch and so is pending. Both can be reversed once; after that, reversing
// again or confirming gives -41.
TEST_F(PaymentFixture, ReversalOfConfirmedAndPendingPayments) {
    const QString confirmedId = idOf(pay("1.00", "t1"));
    setConfirmation(true);
    const QString pendingId = idOf(pay("2.00", "t2"));

    for (const QString &id : {confirmedId, pendingId}) {
        const HttpOutcome reply = reverse(id.toStdString());
        EXPECT_EQ(errorCodeOf(reply), 0) << reply.body;
        EXPECT_EQ(idOf(reply), id);
        EXPECT_EQ(ledgerEntry(id).value("state").toString(), "reversed");
        EXPECT_EQ(errorCodeOf(reverse(id.toStdString())), -41);
    }
    EXPECT_EQ(errorCodeOf(confirm(pendingId.toStdString())), -41);
    EXPECT_EQ(ledgerEntry(pendingId).value("state").toString(), "reversed");
}

// A well-formed id without a payment, an empty id and letters all get the same -40; here the form
// of the id is not a separate error.
TEST_F(PaymentFixture, ReversalOfUnknownPaymentsIsRefused) {
    EXPECT_EQ(errorCodeOf(reverse("4710103925")), -40);
    EXPECT_EQ(errorCodeOf(reverse("")), -40);
    EXPECT_EQ(errorCodeOf(reverse("abc")), -40);
}

TEST_F(PaymentFixture, FiscalQrIsStoredUnderItsPayment) {
    const QString first = idOf(pay("1.00", "t1"));
    const QString second = idOf(pay("2.00", "t2"));
    // The id goes over as a number, as this endpoint demands. Two payments exist so that a QR
    // stored under the wrong one would show.
    const HttpOutcome reply = submitQr(second.toLongLong(), "t=20240101T1200&s=2.00");
    EXPECT_EQ(errorCodeOf(reply), 0) << reply.body;
    EXPECT_EQ(idOf(reply), second);
    EXPECT_EQ(ledgerEntry(second).value("qr").toString(), "t=20240101T1200&s=2.00");
    EXPECT_TRUE(ledgerEntry(first).value("qr").isNull());
}

TEST_F(PaymentFixture, ResetForgetsEverything) {
    setConfirmation(true);
    pay("1.00", "t1");
    // Orders a fault for a payment request and leaves it waiting. If it outlived the reset, the
    // payment below would be dropped and get no reply with code 0.
    control("POST", "fault", R"({"request":"payment","fault":"drop"})");
    const HttpOutcome reset = control("POST", "reset");
    EXPECT_EQ(reset.status, 200);
    EXPECT_TRUE(ledger().value("payments").toArray().isEmpty());
    EXPECT_EQ(ledger().value("confirmation_mode").toString(), "off");
    // The fault is gone and the token may pay again.
    EXPECT_EQ(errorCodeOf(pay("1.00", "t1")), 0);
    // The log starts again with the reset itself.
    const QJsonArray log = requests();
    // The four entries are the reset, the two ledger reads and the payment, so adding a request
    // above changes this count.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log.first().toObject().value("path").toString(), "/_sandbox/reset");
}

class StringIdFixture : public SandboxFixture {
protected:
    // Starts the service itself, because the setting has to be in place before the first request.
    void SetUp() override {
        sandbox::ServiceSettings withStrings;
        withStrings.stringIds = true;
        start(withStrings);
    }
};

// Goes through the four replies that carry an id: payment, confirmation, QR and reversal. The mode
// is on so that the confirmation has a pending payment to act on.
TEST_F(StringIdFixture, EveryReplyCarriesTheIdAsAString) {
    setConfirmation(true);
    const HttpOutcome paid = pay("1.00", "t1");
    ASSERT_TRUE(paid.json().value("payment_id").isString()) << paid.body;
    const QString id = paid.json().value("payment_id").toString();
    EXPECT_TRUE(confirm(id.toStdString()).json().value("payment_id").isString());
    // Only replies turn to text; the id in this request is still a number. In the reply, toString
    // gives an empty string for a JSON number, so comparing it with the id checks the type as well
    // as the value.
    const HttpOutcome qr = submitQr(id.toLongLong(), "q");
    EXPECT_EQ(qr.json().value("payment_id").toString(), id);
    const HttpOutcome reversed = reverse(id.toStdString());
    EXPECT_EQ(reversed.json().value("payment_id").toString(), id);
}

} // namespace
