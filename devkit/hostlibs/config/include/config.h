#pragma once

#include "singleton.h"

#include <QHash>
#include <QString>

// The host's settings store. Files are added under a name; a key of the form
// "NAME.Section:key" is looked up as `key` in `[Section]` of the file added
// under NAME. Values are kept verbatim.
class Config {
public:
    // A settings file is a few hundred bytes; anything larger is not one.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    Config();
    // All absolute paths of added files are read below rootDirectory.
    explicit Config(const QString &rootDirectory);
    ~Config();

    QString getRootDirectory() const;
    void setRootDirectory(const QString &rootDirectory);

    // Reads the file at once; a missing or unreadable file, one that is not a
    // regular file and one larger than maxFileBytes add no values.
    // Adding under a name used before replaces that file's values.
    void addFile(const QString &path, const QString &name);
    // The path on disk of the file added under name (empty when none).
    QString getFilePath(const QString &name) const;

    QString getString(const QString &key, const QString &defaultValue = QString()) const;
    int getInt(const QString &key, int defaultValue = 0) const;
    bool getBool(const QString &key, bool defaultValue = false) const;

private:
    struct File {
        QString path;
        QHash<QString, QString> values; // "Section:key" -> value
    };
    bool lookup(const QString &key, QString *value) const;

    QString rootDirectory;
    QHash<QString, File> files;
};

template <> Config *Singleton<Config>::getInstance();
template <> void Singleton<Config>::setInstance(Config *instance);
