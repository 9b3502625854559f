/*
 * Checks that the base class refuses operations a derived class has not provided, each with a
 * failed answer carrying its own message. Every table row pairs a call with the message id and
 * Russian text it must produce, and one parameterised test runs the call on a fresh object and
 * compares the result with an answer built by hand. A separate test covers the two operations
 * whose texts are the same.
 */
#include "basicpaymentprocessing.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the table: a label, the call to make and the two parts of the expected message.
struct UnavailableCase {
    const char *name; // the operation
    // The operations take different arguments, or none, so each row wraps its call in a lambda
    // that supplies them. The test body then needs just one signature.
    std::function<PaymentProcessingAnswer(BasicPaymentProcessing &)> call;
    // Written out in full because it does not follow from the method name: demandQRCode has an id
    // ending in DemandQrCode, and checkTotalsByMerchantId has one ending in CheckTotalsByMerchant.
    const char *id;
    const char *ru;
};

class UnavailableOperation : public ::testing::TestWithParam<UnavailableCase> {};

// Uses the base class directly, with no option or type set, so the answer comes from the base
// version of the operation.
TEST_P(UnavailableOperation, AnswersWithItsOwnMessage) {
    BasicPaymentProcessing processing;
    const PaymentProcessingAnswer answer = GetParam().call(processing);

    // Only the message is set; the other fields keep their defaults, so the comparison also fails
    // if the operation fills in anything that equality looks at.
    PaymentProcessingAnswer expected;
    expected.setMessage(tr::Tr(GetParam().id, GetParam().ru));
    EXPECT_EQ(answer, expected);
    // These checks repeat parts of the comparison above, so a failure names the wrong part, and
    // they hold even if equality were to overlook one.
    EXPECT_FALSE(answer.isSuccess());
    EXPECT_EQ(answer.getStatus(), PaymentProcessingAnswer::Status(1));
    EXPECT_EQ(answer.getCode(), 0);
    EXPECT_EQ(answer.getMessage().id(), QString(GetParam().id));
    // The text is spelled in the table as UTF-8 bytes, so it is decoded explicitly before being
    // compared as a QString.
    EXPECT_EQ(answer.getMessage().ru(), QString::fromUtf8(GetParam().ru));
}

// Carries a type, a sum and an rrn, so a refusal cannot be put down to an empty request. The same
// request serves every row that needs one.
PaymentProcessingRequest someRequest() {
    PaymentProcessingRequest request;
    request.type = PaymentProcessingRequest::Type(1);
    request.sum = 100;
    request.rrn = "451";
    return request;
}

using B = BasicPaymentProcessing;

// A new refused operation needs its own row, as nothing here finds the methods by itself.
// Arguments such as 7, "m1" or "4111" do not affect the expected message: they only make the call
// possible. The ids all differ, so an operation that returned another's message fails even where
// the Russian texts match.
INSTANTIATE_TEST_SUITE_P(
    EachOperation, UnavailableOperation,
    ::testing::Values(
        UnavailableCase{"payment", [](B &b) { return b.payment(someRequest()); },
                        "basicPaymentProcessingPayment", "Операция оплаты недоступна"},
        UnavailableCase{"change", [](B &b) { return b.change(someRequest()); },
                        "basicPaymentProcessingChange", "Операция сдачи недоступна"},
        UnavailableCase{"cancel", [](B &b) { return b.cancel(someRequest()); },
                        "basicPaymentProcessingCancel", "Операция отмены недоступна"},
        UnavailableCase{"checkTotals", [](B &b) { return b.checkTotals(7); },
                        "basicPaymentProcessingCheckTotals",
                        "Операция печати короткого отчета недоступна"},
        UnavailableCase{"checkTotalsByMerchantId",
                        [](B &b) { return b.checkTotalsByMerchantId("m1"); },
                        "basicPaymentProcessingCheckTotalsByMerchant",
                        "Операция сверки итогов для юр. лица недоступна"},
        UnavailableCase{"printCopy", [](B &b) { return b.printCopy(2); },
                        "basicPaymentProcessingPrintCopy", "Операция печати копии недоступна"},
        UnavailableCase{"printReport", [](B &b) { return b.printReport(); },
                        "basicPaymentProcessingPrintReport",
                        "Операция печати полного отчета недоступна"},
        UnavailableCase{"printReportByMerchantId",
                        [](B &b) { return b.printReportByMerchantId("m1"); },
                        "basicPaymentProcessingPrintReportByMerchant",
                        "Операция печати полного отчета для юр. лица недоступна"},
        UnavailableCase{"printShortReport", [](B &b) { return b.printShortReport(); },
                        "basicPaymentProcessingPrintShortReport",
                        "Операция печати короткого отчета недоступна"},
        UnavailableCase{"balance", [](B &b) { return b.balance("4111"); },
                        "basicPaymentProcessingBalance", "Операция запроса баланса недоступна"},
        UnavailableCase{"discountCard", [](B &b) { return b.discountCard(); },
                        "basicPaymentProcessingDiscountCard",
                        "Операция получения скидочной карты недоступна"},
        UnavailableCase{"loyaltyCards", [](B &b) { return b.loyaltyCards("4111"); },
                        "basicPaymentProcessingLoyaltyCards",
                        "Операция получения списка карт лояльности недоступна"},
        UnavailableCase{"testConnection", [](B &b) { return b.testConnection(); },
                        "basicPaymentProcessingTestConnection",
                        "Операция проверки связи недоступна"},
        UnavailableCase{"demandPinCode", [](B &b) { return b.demandPinCode(); },
                        "basicPaymentProcessingDemandPinCode",
                        "Операция запроса пин-кода недоступна"},
        UnavailableCase{"demandQRCode", [](B &b) { return b.demandQRCode(someRequest()); },
                        "basicPaymentProcessingDemandQrCode",
                        "Операция запроса QR-кода недоступна"},
        UnavailableCase{"getPaymentByQRCodeStatus",
                        [](B &b) { return b.getPaymentByQRCodeStatus("q1"); },
                        "basicPaymentProcessingGetPaymentByQRCodeStatus",
                        "Операция получения статуса оплаты по QR-коду недоступна"},
        UnavailableCase{"paymentByQRCodeOnPinPad",
                        [](B &b) { return b.paymentByQRCodeOnPinPad(someRequest()); },
                        "basicPaymentProcessingPaymentByQRCodeOnPinPad",
                        "Операция оплаты по QR-коду на PinPad недоступна"},
        UnavailableCase{"cancelByQRCodeOnPinPad",
                        [](B &b) { return b.cancelByQRCodeOnPinPad(someRequest()); },
                        "basicPaymentProcessingCancelByQRCodeOnPinPad",
                        "Операция отмены оплаты по QR-коду на PinPad недоступна"},
        UnavailableCase{
            "paymentByBiometry", [](B &b) { return b.paymentByBiometry(someRequest()); },
            "basicPaymentProcessingPaymentByBiometry", "Операция оплаты по биометрии недоступна"},
        UnavailableCase{"cancelByBiometry", [](B &b) { return b.cancelByBiometry(someRequest()); },
                        "basicPaymentProcessingCancelByBiometry",
                        "Операция отмены оплаты по биометрии недоступна"},
        UnavailableCase{"paymentWithCashAdvance",
                        [](B &b) { return b.paymentWithCashAdvance(someRequest()); },
                        "basicPaymentProcessingPaymentWithCashAdvance",
                        "Операция оплаты с выдачей наличных недоступна"},
        UnavailableCase{"getHashedCardNumber", [](B &b) { return b.getHashedCardNumber(); },
                        "basicPaymentProcessingGetHashedCardNumber",
                        "Операция получения хэшированного номера карты недоступна"}),
    RowName());

// The table would accept these two rows whether or not their texts matched each other, so the
// shared wording and the separate ids are stated here on purpose.
TEST(UnavailableOperations, CheckTotalsAndShortReportShareTheTextNotTheId) {
    BasicPaymentProcessing processing;
    // Keeps the message by value because the answer it comes from is a temporary that is gone
    // after this statement.
    const tr::Tr totals = processing.checkTotals(0).getMessage();
    const tr::Tr shortReport = processing.printShortReport().getMessage();
    EXPECT_EQ(totals.ru(), shortReport.ru());
    EXPECT_NE(totals.id(), shortReport.id());
    // Both answers have the same status, code and Russian text, so this inequality shows that
    // comparing answers takes the message id into account. If it ignored the id, the table test's
    // comparison could not tell these two operations apart.
    EXPECT_FALSE(processing.checkTotals(0) == processing.printShortReport());
}

} // namespace
