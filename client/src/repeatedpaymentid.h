#pragma once

#include "clickpassinterface.h"

namespace clickpass {

// A payment reply that carries an id this client was given before cannot be
// the payment just made: taking it would let a confirmation or a reversal land
// on an earlier sale. The host is told that nothing was charged, and keeps no
// id of this attempt.
Interface::RequestResult repeatedPaymentIdResult(Interface::RequestResult reply,
                                                 Log4Qt::Logger *logger);

} // namespace clickpass
