/*
 * Pins how flat request fields turn into payment, cancel and OFD messages. The tests fill a
 * RequestFields bit by bit and compare what the builders copy or leave out. The missing-field
 * functions give the name of the first absent field, or an empty string when none is left, so the
 * order in which they look is part of the contract.
 */
#include "ofdmessage.h"
#include "requestfields.h"

#include <gtest/gtest.h>

using namespace poshost;

namespace {

TEST(RequestFields, PaymentRequestCarriesTokenAmountCashboxCurrencyTypeAndRrn) {
    RequestFields fields;
    fields.sum = 12345;
    fields.token = "scanned";
    fields.cashbox = "K-7";
    fields.valut = 860;
    // The numeric type reaches the request as its enum value: 3 is expected below as Reversal.
    fields.type = 3;
    fields.rrn = "4710";

    const PaymentProcessingRequest request = makePaymentRequest(fields);

    EXPECT_EQ(request.type, PaymentProcessingRequest::Reversal);
    EXPECT_EQ(request.sum, 12345);
    EXPECT_EQ(request.scanData, "scanned");
    EXPECT_EQ(request.cashboxCode, "K-7");
    EXPECT_EQ(request.valutCode, 860);
    EXPECT_EQ(request.rrn, "4710");
}

TEST(RequestFields, PaymentRequestWithoutRrnHasAnEmptyOne) {
    RequestFields fields;
    fields.sum = 1;
    fields.token = "t";
    fields.cashbox = "K";

    EXPECT_TRUE(makePaymentRequest(fields).rrn.isEmpty());
}

TEST(RequestFields, CancelRequestCarriesRrnAndOptionalSum) {
    RequestFields fields;
    fields.rrn = "987";
    // Set only to show that makeCancelRequest drops it: scanData must stay empty.
    fields.token = "not for a cancel";

    const PaymentProcessingRequest request = makeCancelRequest(fields);

    EXPECT_EQ(request.type, PaymentProcessingRequest::Payment);
    EXPECT_EQ(request.rrn, "987");
    EXPECT_EQ(request.sum, 0);
    EXPECT_TRUE(request.scanData.isEmpty());
}

TEST(RequestFields, MissingFieldsAreNamedInOrder) {
    RequestFields fields;
    EXPECT_EQ(missingPaymentField(fields), "sum");
    fields.sum = 1;
    EXPECT_EQ(missingPaymentField(fields), "token");
    // An empty string counts as given: the next missing field is now cashbox, no longer token.
    fields.token = "";
    EXPECT_EQ(missingPaymentField(fields), "cashbox");
    fields.cashbox = "";
    EXPECT_EQ(missingPaymentField(fields), "");

    EXPECT_EQ(missingCancelField(fields), "rrn");
    EXPECT_EQ(missingOfdField(fields), "rrn");
    fields.rrn = "1";
    EXPECT_EQ(missingCancelField(fields), "");
    EXPECT_EQ(missingOfdField(fields), "qr");
}

TEST(OfdMessage, HasTheQueuedMessageShape) {
    const QVariantMap message = makeOfdMessage("42", "t=20240101T1200&s=10.00");

    // QVariantMap keeps its keys sorted, so this list does not depend on the order of insertion.
    EXPECT_EQ(message.keys(), QStringList({"messagetype", "payload"}));
    EXPECT_EQ(message.value("messagetype").toString(), "sendofddata");
    const QVariantMap payload = message.value("payload").toMap();
    EXPECT_EQ(payload.keys(), QStringList({"fiscalData", "rrn"}));
    EXPECT_EQ(payload.value("rrn").toString(), "42");
    EXPECT_EQ(payload.value("fiscalData").toMap(),
              QVariantMap({{"qr", "t=20240101T1200&s=10.00"}}));
}

} // namespace
