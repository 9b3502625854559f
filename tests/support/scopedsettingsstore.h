#pragma once

#include <QString>

#include <cstddef>
#include <memory>

class Config;

// Makes a settings store the process-wide one while it lives, and puts back
// the one there was before.
class ScopedSettingsStore {
public:
    // A store of its own that reads every absolute path below root.
    explicit ScopedSettingsStore(const QString &root);
    // No process-wide store at all.
    explicit ScopedSettingsStore(std::nullptr_t);
    ~ScopedSettingsStore();
    ScopedSettingsStore(const ScopedSettingsStore &) = delete;
    ScopedSettingsStore &operator=(const ScopedSettingsStore &) = delete;

    // Null for no store.
    Config *config() const { return own.get(); }

private:
    std::unique_ptr<Config> own;
    Config *previous;
};
