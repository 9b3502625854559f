/*
 * Lists the places where the plugin may lie and picks the first that holds a file.
 */
#include "pluginlocator.h"

#include "tilllayout.h"

#include <QDir>
#include <QFileInfo>

namespace poshost {

namespace {
const QString kPluginFile = "libclickpass.so";
const QString kTillPlugin = kTillPluginDirectory + "/" + kPluginFile;
} // namespace

QStringList defaultPluginCandidates(const QString &applicationDir, const QString &tillRoot) {
    const QDir dir(applicationDir);
    QStringList candidates{
        dir.filePath(kPluginFile),
        QDir::cleanPath(dir.filePath("../lib/" + kPluginFile)),
        QDir::cleanPath(tillRoot + kTillPlugin),
    };
    // With "/" as the till root the entry above may already be this path, and it is not listed
    // twice.
    if (!candidates.contains(kTillPlugin))
        candidates << kTillPlugin;
    return candidates;
}

QString findDefaultPlugin(const QStringList &candidates) {
    for (const QString &candidate : candidates) {
        // A folder of that name does not count, and the search goes on.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

} // namespace poshost
