#pragma once

#include <QString>

namespace e2e {

// The programs under test. Each may be overridden by an environment variable
// (E2E_SANDBOX, E2E_POS_HOST, E2E_PLUGIN); otherwise the built ones are used.
QString sandboxExecutable();
QString posHostExecutable();
QString pluginLibrary();

// The scan dialog picture as it is compiled into the plugin.
QString dialogPictureSource();

} // namespace e2e
