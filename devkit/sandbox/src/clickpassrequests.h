#pragma once

#include "httpmessage.h"
#include "router.h"
#include "sandboxstate.h"
#include "servicesettings.h"

#include <cstdint>

namespace sandbox {

// Checks and carries out one service request, the way the real service would.
Handled serveClickPass(const Route &route, const HttpRequest &request,
                       const ServiceSettings &settings, SandboxState &state, std::int64_t nowMs);

// The log outcome of a refusal.
std::string refusalOutcome(Refusal refusal);

} // namespace sandbox
