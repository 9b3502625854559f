#include "tillconfig.h"

#include "config.h"

namespace bench {

TillConfig::TillConfig(const e2e::PluginSettings &settings) {
    if (!root.writeSettings(settings))
        return;
    config = std::make_unique<Config>(root.path());
    Singleton<Config>::setInstance(config.get());
}

TillConfig::~TillConfig() {
    if (config)
        Singleton<Config>::setInstance(nullptr);
}

} // namespace bench
