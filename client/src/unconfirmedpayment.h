#pragma once

#include "clickpassinterface.h"

namespace clickpass {

// A confirmation that got no settled answer may have been carried out. The
// payment is reversed at once, so that the host's failure holds either way;
// when the reversal fails too (`reversed` false), the cashier is told to
// check the payment.
Interface::RequestResult reverseUnconfirmedPayment(const Interface &client,
                                                   const QString &paymentId, bool &reversed,
                                                   Log4Qt::Logger *logger);

} // namespace clickpass
