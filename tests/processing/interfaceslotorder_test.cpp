/*
 * Guards the order of the virtual methods in AbstractPaymentProcessing. Code compiled separately
 * against such an interface calls by vtable position, so moving, inserting or removing a method
 * can redirect calls without any build error. slotOf turns each member pointer into its slot
 * number, and the test compares these numbers with the position in a hand-ordered list.
 */
#include "abstractpaymentprocessing.h"
#include "vtableslot.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using A = AbstractPaymentProcessing;

using Request = const PaymentProcessingRequest &;
using Answer = PaymentProcessingAnswer;

// Under the Itanium C++ ABI a virtual destructor takes two slots, so the operations start at slot
// 2: init is expected there, and useTerminal, at index 44, in slot 46.
TEST(InterfaceSlotOrder, OperationsSitInTheirSlotsAfterTheTwoDestructors) {
    // The order of the entries is the expectation itself, so they must not be sorted or grouped.
    // Overloaded names need a cast to an exact member pointer type, since their address alone is
    // ambiguous.
    const std::ptrdiff_t foundSlots[] = {
        slotOf(&A::init),
        slotOf(static_cast<bool (A::*)(PaymentProcessingRequest::Type) const>(&A::isPaymentEnable)),
        slotOf(static_cast<bool (A::*)(const QSharedPointer<AbstractDocument> &) const>(
            &A::isPaymentEnable)),
        slotOf(&A::isCancelEnable),
        slotOf(&A::isCheckTotalsEnable),
        slotOf(&A::isUsePaymentAsDiscount),
        slotOf(&A::payment),
        slotOf(&A::change),
        slotOf(&A::cancel),
        slotOf(&A::checkTotals),
        slotOf(&A::checkTotalsByMerchantId),
        slotOf(&A::printCopy),
        slotOf(&A::printReport),
        slotOf(&A::printReportByMerchantId),
        slotOf(&A::printShortReport),
        slotOf(&A::balance),
        slotOf(&A::discountCard),
        slotOf(&A::loyaltyCards),
        slotOf(static_cast<bool (A::*)(EPaymentProcessingOption::Option) const>(&A::checkOption)),
        slotOf(static_cast<bool (A::*)(processing::Option) const>(&A::checkOption)),
        slotOf(static_cast<void (A::*)(EPaymentProcessingOption::Option, bool)>(&A::setOption)),
        slotOf(static_cast<void (A::*)(processing::Option, bool)>(&A::setOption)),
        slotOf(&A::cancelCardRequest),
        slotOf(&A::getMessageInfo),
        slotOf(&A::getDialogScanMask),
        slotOf(&A::getDialogImagePath),
        slotOf(&A::testConnection),
        slotOf(&A::demandPinCode),
        slotOf(static_cast<Answer (A::*)(Request)>(&A::demandQRCode)),
        slotOf(&A::getPaymentByQRCodeStatus),
        slotOf(&A::getWaitPaymentByQRCodeDuration),
        slotOf(&A::getWaitPaymentStatusDuration),
        slotOf(&A::getStatusRequestsInterval),
        slotOf(&A::cancelPaymentByQRCodeInQueue),
        slotOf(&A::paymentByQRCodeOnPinPad),
        slotOf(&A::cancelByQRCodeOnPinPad),
        slotOf(&A::paymentByBiometry),
        slotOf(&A::cancelByBiometry),
        slotOf(&A::paymentWithCashAdvance),
        slotOf(&A::setProcessingDirectory),
        slotOf(&A::interruptPayment),
        slotOf(&A::getValutCodeForGetHashedCardNumber),
        slotOf(&A::getHashedCardNumber),
        slotOf(&A::sendEnqueuedMessage),
        slotOf(&A::useTerminal),
    };
    // The loop takes its bound from the array, so an entry dropped from the end would pass
    // unnoticed without this count.
    ASSERT_EQ(std::size(foundSlots), 45u);
    for (std::size_t index = 0; index < std::size(foundSlots); ++index)
        EXPECT_EQ(foundSlots[index], std::ptrdiff_t(index) + 2) << "operation " << index + 1;
}

} // namespace
