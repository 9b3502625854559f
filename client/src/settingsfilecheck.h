#pragma once

#include <QString>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

// The settings file holds the secret key in the clear, so it must be private
// to its owner; warns when group or others may read it.
//
// tillPath is the absolute path on the till (see tillPathOnDisk).
void warnIfReadableByOthers(const QString &tillPath, const Log4Qt::Logger *logger);

} // namespace clickpass
