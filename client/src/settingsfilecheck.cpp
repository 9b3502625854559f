#include "settingsfilecheck.h"

#include "log4qt/logger.h"

#include <QFile>

#include <sys/stat.h>

namespace clickpass {

void warnIfReadableByOthers(const QString &path, const Log4Qt::Logger *logger) {
    if (path.isEmpty())
        return;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    if ((status.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return;
    logger->warn(QStringLiteral("Файл настроек %1 с секретным ключом доступен для чтения другим "
                                "пользователям, установите права доступа 600 (chmod 600)"),
                 path);
}

} // namespace clickpass
