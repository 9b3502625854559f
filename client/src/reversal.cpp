/*
 * Cancels a payment by its rrn through reversePayment() while a HostCall object lives.
 */
#include "clickpassinterface.h"

#include "hostcall.h"

namespace clickpass {

Interface::RequestResult Interface::cancel(const PaymentProcessingRequest &request) const {
    const HostCall call(*this);
    return reversePayment(request.rrn);
}

} // namespace clickpass
