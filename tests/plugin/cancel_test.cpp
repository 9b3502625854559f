/*
 * Checks how a processing object turns the client's reversal result into the answer for the host,
 * and what it logs on the way. The client is a mock, so each test sets the result it returns,
 * calls cancel() or payment() and compares the answer. Payments of some other types are expected
 * to end in the same reversal.
 */
#include "processingfixture.h"
#include "qtprinters.h"
#include "rowname.h"

#include <QJsonObject>

#include <string>

namespace {

using ::testing::_;
using ::testing::Field;
using ::testing::Return;
using Result = clickpass::Interface::RequestResult;

// The type is a plain number so that rows can pass values without naming them. The sum is in
// hundredths: 12345 is logged as 123.45.
PaymentProcessingRequest reversalOf(const QString &rrn, int type = 1) {
    PaymentProcessingRequest request;
    request.type = PaymentProcessingRequest::Type(type);
    request.sum = 12345;
    request.rrn = rrn;
    request.valutCode = 860;
    return request;
}

Result reversalResult(bool success) {
    Result result;
    result.success = success;
    result.code = success ? 0 : -5017;
    result.message = success ? tr::Tr() : tr::Tr("undefined", "Платеж не найден");
    // Not the request's rrn: the answer must carry the id the service gave back.
    result.paymentId = "9001";
    result.cardType = "CLICK";
    result.data = QJsonObject{{"payment_id", "9001"}, {"card_type", "CLICK"}};
    return result;
}

// Built from the client's result, apart from the payment method and the currency 860, which comes
// from the request in reversalOf().
PaymentProcessingAnswer expectedCancelAnswer(const Result &result) {
    PaymentProcessingAnswer expected;
    expected.setSuccess(result.success);
    expected.setMessage(result.message);
    expected.setCode(result.code);
    expected.setPaymentMethod(EPaymentMethod(2));
    expected.setAdditionalInfo({{"rrn", result.paymentId}, {"valutCode", 860}});
    return expected;
}

struct CancelOutcome {
    const char *name;
    bool success;
};

class Cancel : public ProcessingFixture, public ::testing::WithParamInterface<CancelOutcome> {};

TEST_P(Cancel, AnswerCarriesTheReversalResult) {
    const Result result = reversalResult(GetParam().success);
    // The request asks for 451 while the result carries 9001, so an answer that merely repeated
    // the request would be noticed.
    EXPECT_CALL(*client, cancel(Field(&PaymentProcessingRequest::rrn, QString("451"))))
        .WillOnce(Return(result));

    const PaymentProcessingAnswer answer = processing.cancel(reversalOf("451"));

    EXPECT_EQ(answer, expectedCancelAnswer(result));
    EXPECT_EQ(answer.isSuccess(), GetParam().success);
    // The result has a card type and a payment id, yet the answer's own fields for them stay
    // empty; the id is handed over only in the additional information.
    EXPECT_TRUE(answer.getCardType().isEmpty());
    EXPECT_TRUE(answer.getTerminalId().isEmpty());
    EXPECT_TRUE(answer.getRRN().isEmpty());
    const QMap<QString, QVariant> additional = answer.getAdditionalInfo();
    // QMap gives its keys in ascending order, so the list can be compared as it stands.
    EXPECT_EQ(additional.keys(), QStringList({"rrn", "valutCode"}));
    // Compared as variants, "860" would equal 860; the host reads the types.
    EXPECT_EQ(additional.value("rrn").userType(), int(QMetaType::QString));
    EXPECT_EQ(additional.value("rrn").toString(), "9001");
    EXPECT_EQ(additional.value("valutCode").userType(), int(QMetaType::Int));
    EXPECT_EQ(capture.lines("clickpassprocessing"), LogLines({info("Отмена операции: 451")}));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Cancel,
                         ::testing::Values(CancelOutcome{"Failure", false},
                                           CancelOutcome{"Success", true}),
                         RowName());

struct OtherType {
    int type;

    std::string name() const { return "type" + std::to_string(type); }
};

class PaymentOfOtherType : public ProcessingFixture,
                           public ::testing::WithParamInterface<OtherType> {};

TEST_P(PaymentOfOtherType, IsAnsweredByTheReversal) {
    const Result result = reversalResult(true);
    // One call comes through payment() and one through cancel() below.
    EXPECT_CALL(*client, cancel(_)).Times(2).WillRepeatedly(Return(result));

    const PaymentProcessingRequest request = reversalOf("451", GetParam().type);
    const PaymentProcessingAnswer byPayment = processing.payment(request);
    // Looked at before cancel() is called, so both lines belong to payment(): it logs the sum
    // first and then takes the path that logs the reversal.
    EXPECT_EQ(capture.lines("clickpassprocessing"),
              LogLines({info("Оплата на сумму 123.45"), info("Отмена операции: 451")}));
    const PaymentProcessingAnswer byCancel = processing.cancel(request);
    EXPECT_EQ(byPayment, byCancel);
    EXPECT_EQ(byPayment.getTerminalId(), byCancel.getTerminalId());
}

// Types 0 and 2 are not among those isPaymentEnable() accepts in capabilities.h, yet payment()
// answers them with the reversal as well.
INSTANTIATE_TEST_SUITE_P(Types, PaymentOfOtherType,
                         ::testing::Values(OtherType{3}, OtherType{0}, OtherType{2}), RowName());

// An empty rrn is not turned away early: the client is still asked, and its failure is what the
// host gets. QString compares null and empty as equal, so the matcher accepts either.
TEST_F(Cancel, EmptyRrnIsPassedOn) {
    EXPECT_CALL(*client, cancel(Field(&PaymentProcessingRequest::rrn, QString())))
        .WillOnce(Return(reversalResult(false)));
    EXPECT_FALSE(processing.cancel(reversalOf(QString())).isSuccess());
    EXPECT_EQ(capture.lines("clickpassprocessing"), LogLines({info("Отмена операции: ")}));
}

} // namespace
