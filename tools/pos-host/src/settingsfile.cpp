/*
 * Locates the settings file below the given root and fills a SettingsFile step by step. Each early
 * return leaves the later fields untouched, and the settings check reads from them how far the
 * reading got.
 */
#include "settingsfile.h"

#include "boundedread.h"
#include "config.h"
#include "iniparser.h"
#include "rootedpath.h"
#include "tilllayout.h"

#include <QFile>

#include <sys/stat.h>

namespace poshost {

namespace {
const QString kSettingsPath = kTillPluginDirectory + "/clickpass.conf";
}

SettingsFile readSettingsFile(const QString &rootDirectory) {
    SettingsFile file;
    file.path = config::pathBelowRoot(rootDirectory, kSettingsPath);
    struct stat status {};
    if (::stat(QFile::encodeName(file.path).constData(), &status) != 0)
        return file;
    file.exists = true;
    // Keeps the permission bits and drops the file type, which is tested separately.
    file.mode = static_cast<int>(status.st_mode & 07777);
    file.regularFile = S_ISREG(status.st_mode);
    if (!file.regularFile)
        return file;
    if (status.st_size > Config::maxFileBytes) {
        file.tooLarge = true;
        return file;
    }
    QByteArray content;
    // The limit is passed again because the file may have grown since stat().
    file.readable = config::readBoundedRegularFile(file.path, Config::maxFileBytes, &content);
    if (file.readable)
        file.values = config::parseIni(content);
    return file;
}

} // namespace poshost
