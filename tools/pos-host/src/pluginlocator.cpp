/*
 * Lists the paths where the plugin may be, in order of preference, and picks the first that is a
 * file.
 */
#include "pluginlocator.h"

#include <QDir>
#include <QFileInfo>

namespace poshost {

namespace {
const QString kPluginFile = "libclickpass.so";
}

QStringList defaultPluginCandidates(const QString &applicationDir, const QString &tillRoot) {
    const QDir dir(applicationDir);
    // With "/usr/bin" the second path becomes "/usr/lib/libclickpass.so". For a till root of "/",
    // cleanPath reduces the double slash at the start to one.
    return QStringList{
        dir.filePath(kPluginFile),
        QDir::cleanPath(dir.filePath("../lib/" + kPluginFile)),
        QDir::cleanPath(tillRoot + "/tillstore/cash/paysystems/clickpass/" + kPluginFile),
    };
}

QString findDefaultPlugin(const QStringList &candidates) {
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

} // namespace poshost
