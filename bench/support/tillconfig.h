#pragma once

#include "scopedsettingsstore.h"
#include "tillroot.h"

#include <optional>

namespace bench {

// What the host has in place before it loads the plugin: the plugin's
// settings file under a temporary till root, and the process-wide settings
// store reading below that root.
class TillConfig {
public:
    explicit TillConfig(const PluginSettings &settings);

    bool isReady() const { return store.has_value(); }

private:
    TillRoot root;
    std::optional<ScopedSettingsStore> store;
};

} // namespace bench
