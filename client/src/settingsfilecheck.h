#pragma once

#include <QString>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

// The settings file holds the secret key in the clear, so it must be private
// to its owner; warns when group or others may read it.
void warnIfReadableByOthers(const QString &path, const Log4Qt::Logger *logger);

} // namespace clickpass
