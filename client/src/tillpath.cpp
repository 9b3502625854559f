#include "tillpath.h"

#include <QDir>

namespace clickpass {

QString tillPathOnDisk(const QString &tillPath) {
    const QString tillRoot = qEnvironmentVariable("CLICKPASS_TILL_ROOT");
    if (tillRoot.isEmpty())
        return tillPath;
    return QDir::cleanPath(tillRoot + QLatin1Char('/') + tillPath);
}

} // namespace clickpass
