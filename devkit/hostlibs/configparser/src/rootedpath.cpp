/*
 * Rebuilds an absolute path segment by segment below a root, purely as text: the disk is not
 * consulted and links are not resolved.
 */
#include "configparser/rootedpath.h"

#include <QDir>
#include <QStringList>

namespace config {

QString pathBelowRoot(const QString &root, const QString &absolutePath) {
    QStringList kept;
    const QStringList segments = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // With nothing kept, ".." is dropped: "/../a/../b" leaves only "b".
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept << segment;
    }
    return QDir::cleanPath(root + QLatin1Char('/') + kept.join(QLatin1Char('/')));
}

} // namespace config
