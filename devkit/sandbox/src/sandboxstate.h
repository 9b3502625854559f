#pragma once

#include "faultplan.h"
#include "httpmessage.h"
#include "ledger.h"
#include "requestlog.h"
#include "tokenbook.h"

#include <chrono>
#include <string>

namespace sandbox {

// Everything the sandbox remembers between requests; its owner locks it.
struct SandboxState {
    explicit SandboxState(std::chrono::milliseconds confirmWindow)
        : ledger(confirmWindow) {}

    Ledger ledger;
    TokenBook tokens;
    FaultPlan faults;
    RequestLog log;
};

// A reply and the one-line outcome that the request log keeps for it.
struct Handled {
    HttpResponse response;
    std::string outcome;
};

} // namespace sandbox
