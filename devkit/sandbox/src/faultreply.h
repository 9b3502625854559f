#pragma once

#include "faultorder.h"
#include "httpmessage.h"
#include "ledger.h"
#include "sandboxstate.h"

namespace sandbox {

// A fault met before the service acted: its reply and log outcome. For
// "repeat_id" no payment is made; the reply, shaped as the service answers a
// payment now (or as the order's refusal), carries the id the order repeats.
Handled faultBefore(const FaultOrder &order, const Ledger &ledger, bool stringIds);

// The reply of a fault met after the service acted, in place of the service's reply.
HttpResponse faultAfter(const FaultOrder &order, const HttpResponse &serviceReply);

} // namespace sandbox
