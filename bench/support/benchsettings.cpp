#include "benchsettings.h"

#include <QtGlobal>

namespace bench {

int positiveFromEnvironment(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace bench
