#include "settingsfile.h"

#include "iniparser.h"
#include "rootedpath.h"

#include <QFile>

#include <sys/stat.h>

namespace poshost {

namespace {
const QString kSettingsPath = "/tillstore/cash/paysystems/clickpass/clickpass.conf";
}

SettingsFile readSettingsFile(const QString &rootDirectory) {
    SettingsFile file;
    file.path = config::pathBelowRoot(rootDirectory, kSettingsPath);
    struct stat status {};
    if (::stat(QFile::encodeName(file.path).constData(), &status) != 0)
        return file;
    file.exists = true;
    file.mode = static_cast<int>(status.st_mode & 07777);
    file.regularFile = S_ISREG(status.st_mode);
    if (!file.regularFile)
        return file;
    QFile input(file.path);
    file.readable = input.open(QIODevice::ReadOnly);
    if (file.readable)
        file.values = config::parseIni(input.readAll());
    return file;
}

} // namespace poshost
