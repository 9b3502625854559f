/*
 * Swaps the Config pointer held by the singleton and puts the earlier one back on destruction, so
 * nested scopes must end in reverse order.
 */
#include "scopedsettingsstore.h"

#include "config.h"

ScopedSettingsStore::ScopedSettingsStore(const QString &root)
    : own(std::make_unique<Config>(root))
    , previous(Singleton<Config>::getInstance()) {
    Singleton<Config>::setInstance(own.get());
}

ScopedSettingsStore::ScopedSettingsStore(std::nullptr_t)
    : previous(Singleton<Config>::getInstance()) {
    Singleton<Config>::setInstance(nullptr);
}

ScopedSettingsStore::~ScopedSettingsStore() {
    // Runs before own is freed, so the singleton does not keep pointing at a deleted Config.
    Singleton<Config>::setInstance(previous);
}
