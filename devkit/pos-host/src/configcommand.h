#pragma once

#include "commandline.h"

namespace poshost {

// pos-host config: checks the plugin's settings file below the root without
// loading the plugin. 0 when nothing is wrong, 1 with warnings.
int runConfig(const CommandLine &commandLine);

} // namespace poshost
