/*
 * Opens the settings store only after the settings file is written.
 */
#include "tillconfig.h"

namespace bench {

TillConfig::TillConfig(const PluginSettings &settings) {
    if (root.writeSettings(settings))
        store.emplace(root.path());
}

} // namespace bench
