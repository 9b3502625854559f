/*
 * Checks the mode of the settings file on this machine's disk and logs a warning when others may
 * read it; it changes nothing and reports nothing back.
 */
#include "settingsfilecheck.h"

#include "clickpasssettings.h"
#include "tillpath.h"

#include "log4qt/logger.h"

#include <QFile>

#include <sys/stat.h>

namespace clickpass {

void warnIfReadableByOthers(const QString &tillPath, const Log4Qt::Logger *logger) {
    const QString path = tillPathOnDisk(tillPath);
    struct stat status = {};
    // A file that cannot be examined, such as a missing one, is passed over silently.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    if (!settings::isReadableByOthers(status.st_mode))
        return;
    logger->warn(QStringLiteral("Файл настроек %1 с секретным ключом доступен для чтения другим "
                                "пользователям, установите права доступа 600 (chmod 600)"),
                 path);
}

} // namespace clickpass
