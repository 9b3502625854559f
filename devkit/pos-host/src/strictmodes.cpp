/*
 * Splits a path into its steps from "/" down, examines each with lstat and returns the text of the
 * first problem. The path as named and the path with links resolved are both walked, since a link
 * leads through folders the name does not show.
 */
#include "strictmodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace poshost {

namespace {

// "/", "/a", "/a/b" for "/a/b".
QStringList pathsOnTheWay(const QString &absolute) {
    // The root has to be added by hand, because the split drops empty parts.
    QStringList paths{QStringLiteral("/")};
    QString path;
    for (const QString &part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        paths << path;
    }
    return paths;
}

QString problemOf(const QString &path, uid_t user) {
    struct stat status = {};
    // What cannot be looked at is said by whoever opens it next.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    // A link's own mode means nothing; its folder and its target are checked.
    if (S_ISLNK(status.st_mode))
        return QString();
    if (status.st_uid != 0 && status.st_uid != user)
        return QStringLiteral(
                   "%1 belongs to user %2, neither root nor the user running pos-host (%3)")
            .arg(path)
            .arg(status.st_uid)
            .arg(user);
    // The sticky bit excuses folders only: a folder of mode 1777 passes, while one of 0777 or 0775
    // is reported.
    const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky)
        return QStringLiteral("%1 can be written by others than its owner (mode %2): chmod go-w %1")
            .arg(path)
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

} // namespace

QString strictModesProblem(const QString &path, uid_t user) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList paths = pathsOnTheWay(absolute);
    // Empty when the target does not exist; then only the path as named is walked.
    const QString resolved = QFileInfo(absolute).canonicalFilePath();
    if (!resolved.isEmpty())
        paths << pathsOnTheWay(resolved);
    for (const QString &onTheWay : paths) {
        const QString problem = problemOf(onTheWay, user);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

} // namespace poshost
