#pragma once

#include "clickpassinterface.h"

namespace clickpass {

// A payment reply that carries an id this client was given before cannot be
// the payment just made: taking it would let a confirmation or a reversal land
// on an earlier sale. The host keeps no id of this attempt. With confirmation
// on nothing was charged by it; with confirmation off a charge may have been
// made under an id the reply does not give, so the cashier is told to check.
Interface::RequestResult repeatedPaymentIdResult(Interface::RequestResult reply,
                                                 bool confirmationOn, Log4Qt::Logger *logger);

} // namespace clickpass
