#pragma once

#include "httpmessage.h"
#include "sandboxstate.h"

#include <cstdint>
#include <optional>

namespace sandbox {

// The sandbox's own endpoints under "/_sandbox/", for tests and demos; they
// need no Auth. Nothing when the target is not under "/_sandbox/".
std::optional<Handled> serveControl(const HttpRequest &request, SandboxState &state,
                                    std::int64_t nowMs);

} // namespace sandbox
