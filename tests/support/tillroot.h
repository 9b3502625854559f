#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include <sys/types.h>

// The seven keys of the plugin's settings file; a key left unset is not
// written, so the plugin's default applies.
struct PluginSettings {
    std::optional<QString> url;
    std::optional<QString> secretKey;
    std::optional<QString> merchantUserId;
    std::optional<QString> serviceId;
    std::optional<bool> confirmMode;
    std::optional<int> timeout;
    std::optional<int> paymentProvider;

    // The [Main] section as the settings file holds it.
    QByteArray fileContent() const;
};

// A temporary till store root (what pos-host --root names and the settings
// store reads below), removed with the object.
class TillRoot {
public:
    TillRoot() = default;
    // A root made inside PARENT (e.g. a memory-backed folder) rather than the
    // system's temporary folder.
    explicit TillRoot(const QString &parent);
    TillRoot(const TillRoot &) = delete;
    TillRoot &operator=(const TillRoot &) = delete;

    bool isValid() const { return directory.isValid(); }
    QString path() const { return directory.path(); }
    QString filePath(const QString &relativePath) const;
    // The plugin's settings file, below the root where the till has it.
    QString settingsPath() const;
    // The plugin's journal folder, below the root where the till has it.
    QString journalPath() const;

    bool writeSettings(const PluginSettings &settings, mode_t mode = 0600) const;
    bool writeSettingsText(const QByteArray &content, mode_t mode = 0600) const;
    // Any file below the root, its folders made as needed; gives its path,
    // empty when it could not be written.
    QString writeFile(const QString &relativePath, const QByteArray &content,
                      mode_t mode = 0600) const;

private:
    QTemporaryDir directory;
};
