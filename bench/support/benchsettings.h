#pragma once

#include "sandboxprocess.h"

namespace bench {

// The sandbox the benchmarks start; the plugin is configured with its credentials.
e2e::SandboxOptions sandboxOptions();

// Positive whole number from the environment, or the fallback.
int positiveFromEnvironment(const char *name, int fallback);

} // namespace bench
