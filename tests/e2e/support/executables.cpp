/*
 * Resolves the paths the tests need, letting an environment variable win over the path built in
 * through a macro; the dialog picture has no such override.
 */
#include "executables.h"

#include <QtGlobal>

namespace e2e {

namespace {

QString overridable(const char *variable, const char *builtIn) {
    const QString value = qEnvironmentVariable(variable);
    // A variable set to an empty string counts as unset.
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

} // namespace

QString sandboxExecutable() {
    return overridable("E2E_SANDBOX", E2E_SANDBOX_EXECUTABLE);
}

QString posHostExecutable() {
    return overridable("E2E_POS_HOST", E2E_POS_HOST_EXECUTABLE);
}

QString pluginLibrary() {
    return overridable("E2E_PLUGIN", E2E_PLUGIN_LIBRARY);
}

QString dialogPictureSource() {
    return QString::fromUtf8(E2E_DIALOG_PICTURE);
}

} // namespace e2e
