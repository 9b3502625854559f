#pragma once

#include "tillroot.h"

#include <memory>

class Config;

namespace bench {

// What the host has in place before it loads the plugin: the plugin's
// settings file under a temporary till root, and the process-wide settings
// store reading below that root.
class TillConfig {
public:
    explicit TillConfig(const e2e::PluginSettings &settings);
    ~TillConfig();
    TillConfig(const TillConfig &) = delete;
    TillConfig &operator=(const TillConfig &) = delete;

    bool isReady() const { return config != nullptr; }

private:
    e2e::TillRoot root;
    std::unique_ptr<Config> config;
};

} // namespace bench
