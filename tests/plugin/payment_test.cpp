/*
 * Checks how ClickPass::payment() turns the client's result into the answer the host gets, and
 * what it logs on the way. The mock client is told which RequestResult to return, the test calls
 * payment(), and the answer or the captured log is compared with the expected one. The sample
 * helpers supply a request, a success and a refusal, and several tests alter one part of them to
 * reach a special case. Two parameterised groups repeat the same steps over phone values and sums,
 * and the last test runs with no client set.
 */
#include "processingfixture.h"
#include "qtprinters.h"
#include "rowname.h"
#include "servicereplies.h"
#include "tokenpayment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>

namespace {

using ::testing::_;
using ::testing::AllOf;
using ::testing::Field;
using ::testing::Return;
using Result = clickpass::Interface::RequestResult;

// The sum counts hundredths: 12345 is logged as 123.45. valutCode comes back unchanged in the
// additional info.
PaymentProcessingRequest samplePayment() {
    PaymentProcessingRequest request = tokenPayment(12345, "otp-token", "K1");
    request.valutCode = 860;
    return request;
}

Result successfulPayment() {
    Result result;
    result.paymentId = "451";
    result.cardType = "CLICK";
    result.data = tests::doubles::paid("451", "CLICK", "8600 **** 1234", "998901234567");
    return result;
}

// The refusal still carries a payment id and a card number, so a test can tell fields that are
// left empty on purpose from fields that had nothing to fill them.
Result refusedPayment() {
    Result result;
    result.success = false;
    result.code = -31;
    result.message = tr::Tr("undefined", "Недостаточно средств");
    result.paymentId = "452";
    result.cardType = "CLICK";
    result.data = QJsonObject{{"error_code", -31},
                              {"error_note", "Недостаточно средств"},
                              {"payment_id", "452"},
                              {"card_number", "8600 **** 1234"}};
    return result;
}

class Payment : public ProcessingFixture {};

TEST_F(Payment, SuccessFillsTheAnswerFromTheResult) {
    const PaymentProcessingRequest request = samplePayment();
    // The matcher pins the three fields named here; a change in another field of the request would
    // not fail this expectation.
    EXPECT_CALL(*client,
                payment(AllOf(Field(&PaymentProcessingRequest::scanData, QString("otp-token")),
                              Field(&PaymentProcessingRequest::sum, 12345),
                              Field(&PaymentProcessingRequest::cashboxCode, QString("K1")))))
        .WillOnce(Return(successfulPayment()));
    // The client is a strict mock, so this call has to be expected as well, and WillOnce fails the
    // test if it comes twice or not at all.
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(64));

    const PaymentProcessingAnswer answer = processing.payment(request);

    PaymentProcessingAnswer expected;
    expected.setSuccess(true);
    expected.setRRN("451");
    expected.setCardNumber("8600 **** 1234");
    expected.setCardType("CLICK");
    expected.setPaymentMethod(EPaymentMethod(2));
    // The phone is stored as a QJsonValue inside the QVariant and not as a QString, so the
    // expected value has to be wrapped the same way.
    expected.setAdditionalInfo({{"phone", QVariant(QJsonValue("998901234567"))},
                                {"rrn", "451"},
                                {"valutCode", 860},
                                {"paymentProvider", 64}});
    EXPECT_EQ(answer, expected);
    // Answer equality ignores the terminal id, so it needs a check of its own.
    EXPECT_EQ(answer.getTerminalId(), "77");
    // The expected answer leaves message and code at their defaults. These two checks state
    // outright that success means an empty message and code 0.
    EXPECT_TRUE(answer.getMessage().isEmpty());
    EXPECT_EQ(answer.getCode(), 0);
    EXPECT_EQ(capture.lines("clickpassprocessing"), LogLines({info("Оплата на сумму 123.45")}));
}

TEST_F(Payment, FailureKeepsRrnAndCardNumberEmptyButFillsTheRest) {
    EXPECT_CALL(*client, payment(_)).WillOnce(Return(refusedPayment()));
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(65));

    const PaymentProcessingAnswer answer = processing.payment(samplePayment());

    PaymentProcessingAnswer expected;
    expected.setSuccess(false);
    expected.setCode(-31);
    expected.setMessage(tr::Tr("undefined", "Недостаточно средств"));
    expected.setCardType("CLICK");
    expected.setPaymentMethod(EPaymentMethod(2));
    // The refusal's data has no phone_number. The key is still present and holds an undefined JSON
    // value.
    expected.setAdditionalInfo({{"phone", QVariant(QJsonValue(QJsonValue::Undefined))},
                                {"rrn", "452"},
                                {"valutCode", 860},
                                {"paymentProvider", 65}});
    EXPECT_EQ(answer, expected);
    // The payment id 452 appears under "rrn" in the additional info, while the RRN field itself
    // stays empty after a refusal. The card number is dropped in the same way, though the data has
    // one.
    EXPECT_TRUE(answer.getRRN().isEmpty());
    EXPECT_TRUE(answer.getCardNumber().isEmpty());
    EXPECT_EQ(answer.getTerminalId(), "77");
}

TEST_F(Payment, SuccessWithoutCardNumberGivesAnEmptyOne) {
    Result result = successfulPayment();
    // The payment must still count as successful: a missing card number empties that one field and
    // leaves the RRN alone.
    result.data.remove("card_number");
    EXPECT_CALL(*client, payment(_)).WillOnce(Return(result));
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(64));

    const PaymentProcessingAnswer answer = processing.payment(samplePayment());
    EXPECT_TRUE(answer.isSuccess());
    EXPECT_EQ(answer.getRRN(), "451");
    EXPECT_TRUE(answer.getCardNumber().isEmpty());
}

TEST_F(Payment, CardNumberThatIsNotTextGivesAnEmptyOne) {
    Result result = successfulPayment();
    // A JSON number is not converted to text, so 8600 gives an empty card number and not "8600".
    result.data["card_number"] = 8600;
    EXPECT_CALL(*client, payment(_)).WillOnce(Return(result));
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(64));

    EXPECT_TRUE(processing.payment(samplePayment()).getCardNumber().isEmpty());
}

TEST_F(Payment, AdditionalInfoHasExactlyTheFourKeys) {
    EXPECT_CALL(*client, payment(_)).WillOnce(Return(successfulPayment()));
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(64));

    const QMap<QString, QVariant> info = processing.payment(samplePayment()).getAdditionalInfo();
    // QMap returns its keys sorted, so the list can be compared in a fixed order.
    EXPECT_EQ(info.keys(), QStringList({"paymentProvider", "phone", "rrn", "valutCode"}));
    // Comparing QVariants in Qt 5 may convert between types, so a number and its text could pass
    // as equal. Checking userType() pins down what is really stored.
    EXPECT_EQ(info.value("rrn").userType(), int(QMetaType::QString));
    EXPECT_EQ(info.value("valutCode").userType(), int(QMetaType::Int));
    EXPECT_EQ(info.value("paymentProvider").userType(), int(QMetaType::Int));
    EXPECT_EQ(info.value("phone").userType(), int(QMetaType::QJsonValue));
}

// data replaces the whole reply data of a successful payment, and expected is the JSON value that
// must then be found under "phone".
struct PhoneCase {
    const char *name;
    QJsonObject data;
    QJsonValue expected;
};

class PaymentPhone : public ProcessingFixture, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(PaymentPhone, HoldsTheReplyValueAsJson) {
    Result result = successfulPayment();
    result.data = GetParam().data;
    EXPECT_CALL(*client, payment(_)).WillOnce(Return(result));
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(64));

    const QVariant phone = processing.payment(samplePayment()).getAdditionalInfo().value("phone");
    // Without this stop, value<QJsonValue>() on a variant of another type could hand back a
    // default value and blur the cause of the failure.
    ASSERT_EQ(phone.userType(), int(QMetaType::QJsonValue));
    const QJsonValue value = phone.value<QJsonValue>();
    // Undefined and null are different JSON types. The check keeps a reply without the phone apart
    // from one that has it set to null.
    EXPECT_EQ(value.type(), GetParam().expected.type());
    EXPECT_EQ(value, GetParam().expected);
}

// The values pass through as they came: the array is not flattened, and the number, too large for
// a 32-bit int, is not turned into text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PaymentPhone,
    ::testing::Values(PhoneCase{"missing", QJsonObject{{"payment_id", "451"}},
                                QJsonValue(QJsonValue::Undefined)},
                      PhoneCase{"text", QJsonObject{{"phone_number", "998901234567"}},
                                QJsonValue("998901234567")},
                      PhoneCase{"number", QJsonObject{{"phone_number", 998901234567.0}},
                                QJsonValue(998901234567.0)},
                      PhoneCase{"null", QJsonObject{{"phone_number", QJsonValue()}}, QJsonValue()},
                      PhoneCase{"array", QJsonObject{{"phone_number", QJsonArray{"1", "2"}}},
                                QJsonValue(QJsonArray{"1", "2"})}),
    RowName());

// sum is in hundredths, and text is the amount as it must appear in the log line.
struct AmountCase {
    const char *name;
    qint32 sum;
    const char *text;
};

class PaymentAmount : public ProcessingFixture, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(PaymentAmount, IsLoggedWithTwoDecimals) {
    PaymentProcessingRequest request = samplePayment();
    request.sum = GetParam().sum;
    EXPECT_CALL(*client, payment(_)).WillOnce(Return(successfulPayment()));
    EXPECT_CALL(*client, getPaymentProvider()).WillOnce(Return(64));

    // The answer is ignored, since this test is about the log line alone.
    processing.payment(request);
    EXPECT_EQ(capture.lines("clickpassprocessing"),
              LogLines({info(QString("Оплата на сумму %1").arg(GetParam().text))}));
}

// The rows aim at the weak spots of splitting a sum by 100. For -1 the whole part is 0, which has
// no sign of its own, yet the text must be -0.01. For 5 and 1005 the hundredths need a leading
// zero, giving 0.05 and 10.05. INT_MIN has no positive counterpart in 32 bits, so negating it as
// an int would overflow.
INSTANTIATE_TEST_SUITE_P(
    Sums, PaymentAmount,
    ::testing::Values(AmountCase{"regular", 12345, "123.45"},
                      AmountCase{"fiveHundredths", 5, "0.05"}, AmountCase{"zero", 0, "0.00"},
                      AmountCase{"negative", -500, "-5.00"}, AmountCase{"oneHundredth", 1, "0.01"},
                      AmountCase{"minusOneHundredth", -1, "-0.01"},
                      AmountCase{"oneUnit", 100, "1.00"}, AmountCase{"tricky", 1005, "10.05"},
                      AmountCase{"largest", INT_MAX, "21474836.47"},
                      AmountCase{"smallest", INT_MIN, "-21474836.48"}),
    RowName());

TEST(PaymentWithoutClient, AnswersUnavailableInsteadOfCrashing) {
    // setClient() is not called here, so payment() and cancel() have no client to turn to and must
    // still return a failed answer.
    clickpass::ClickPass processing{utils::ForMock()};
    const PaymentProcessingAnswer answer = processing.payment(samplePayment());
    EXPECT_FALSE(answer.isSuccess());
    // The two operations are told apart by message id, which does not depend on the wording of the
    // text.
    EXPECT_EQ(answer.getMessage().id(), "basicPaymentProcessingPayment");
    EXPECT_EQ(processing.cancel(samplePayment()).getMessage().id(), "basicPaymentProcessingCancel");
}

} // namespace
