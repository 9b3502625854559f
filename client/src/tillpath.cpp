/*
 * Places a till path below the directory named by an environment variable, or returns it
 * unchanged.
 */
#include "tillpath.h"

#include "clickpasssettings.h"

#include <QDir>

namespace clickpass {

QString tillPathOnDisk(const QString &tillPath) {
    const QString tillRoot = qEnvironmentVariable(settings::kTillRootVariable);
    if (tillRoot.isEmpty())
        return tillPath;
    // cleanPath() folds the doubled slash: /tmp/root and /etc/x give /tmp/root/etc/x.
    return QDir::cleanPath(tillRoot + QLatin1Char('/') + tillPath);
}

} // namespace clickpass
