#include "settingsfilecheck.h"

#include "clickpasssettings.h"
#include "log4qt/logger.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace clickpass {

namespace {
QString pathOnDisk(const QString &path) {
    const QString tillRoot = qEnvironmentVariable("CLICKPASS_TILL_ROOT");
    if (tillRoot.isEmpty())
        return path;
    return QDir::cleanPath(tillRoot + QLatin1Char('/') + path);
}
} // namespace

void warnIfReadableByOthers(const QString &tillPath, const Log4Qt::Logger *logger) {
    const QString path = pathOnDisk(tillPath);
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    if (!settings::isReadableByOthers(status.st_mode))
        return;
    logger->warn(QStringLiteral("Файл настроек %1 с секретным ключом доступен для чтения другим "
                                "пользователям, установите права доступа 600 (chmod 600)"),
                 path);
}

} // namespace clickpass
