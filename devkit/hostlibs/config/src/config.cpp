/*
 * Keeps the values of added settings files in memory and answers typed lookups from them.
 * `addFile` reads and parses once, so later changes on disk are not seen until the file is added
 * again; the getters all go through `lookup` and fall back to the caller's default. The
 * process-wide pointer behind `Singleton<Config>` is defined here too.
 */
#include "config.h"

#include "configparser/boundedread.h"
#include "configparser/iniparser.h"
#include "configparser/rootedpath.h"
#include "configparser/valueparsing.h"

#include <QDir>

Config::Config() = default;

Config::Config(const QString &rootDirectory)
    : rootDirectory(rootDirectory) {}

Config::~Config() = default;

QString Config::getRootDirectory() const {
    return rootDirectory;
}

// Affects only files added afterwards; paths already stored keep the old root.
void Config::setRootDirectory(const QString &rootDirectory) {
    this->rootDirectory = rootDirectory;
}

void Config::addFile(const QString &path, const QString &name) {
    File file;
    file.path = path;
    // With root "/srv/t", "/etc/a.ini" becomes "/srv/t/etc/a.ini"; a relative path is used as
    // given.
    if (!rootDirectory.isEmpty() && QDir::isAbsolutePath(path))
        file.path = config::pathBelowRoot(rootDirectory, path);
    QByteArray content;
    if (config::readBoundedRegularFile(file.path, maxFileBytes, &content))
        file.values = config::parseIni(content);
    // Inserted even when reading failed: the path stays known, and values of an earlier file under
    // this name are gone.
    files.insert(name, file);
}

QString Config::getFilePath(const QString &name) const {
    return files.value(name).path;
}

QString Config::getString(const QString &key, const QString &defaultValue) const {
    QString value;
    return lookup(key, &value) ? value : defaultValue;
}

int Config::getInt(const QString &key, int defaultValue) const {
    QString text;
    int value = 0;
    // A value that is present but not a valid number gives the default as well.
    if (lookup(key, &text) && config::parseInt(text, &value))
        return value;
    return defaultValue;
}

bool Config::getBool(const QString &key, bool defaultValue) const {
    QString text;
    bool value = false;
    if (lookup(key, &text) && config::parseBool(text, &value))
        return value;
    return defaultValue;
}

// "NAME.Section:key": the name runs to the first point, the rest is the
// section and key as stored by the parser.
bool Config::lookup(const QString &key, QString *value) const {
    // "A.S.x:k" is split into file "A" and stored key "S.x:k", so a section may hold points but a
    // file name may not.
    const int point = key.indexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    const auto file = files.constFind(key.left(point));
    if (file == files.constEnd())
        return false;
    const auto found = file->values.constFind(key.mid(point + 1));
    if (found == file->values.constEnd())
        return false;
    *value = *found;
    return true;
}

namespace {
Config *processStore = nullptr;
}

template <> Config *Singleton<Config>::getInstance() {
    return processStore;
}

template <> void Singleton<Config>::setInstance(Config *instance) {
    processStore = instance;
}
