/*
 * Supplies the sandbox options the benchmarks share and reads positive counts from the
 * environment; unset, unparsable, zero or negative values give the fallback.
 */
#include "benchsettings.h"

#include <QtGlobal>

namespace bench {

e2e::SandboxOptions sandboxOptions() {
    e2e::SandboxOptions options;
    options.secretKey = QByteArrayLiteral("bench-secret-key");
    return options;
}

int positiveFromEnvironment(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace bench
