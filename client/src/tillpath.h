#pragma once

#include <QString>

namespace clickpass {

// Where a till path is on this machine's disk. A substitute host that keeps
// the till's tree below another directory (pos-host --root) names that
// directory in settings::kTillRootVariable; the path is then below it, where that
// host's settings store reads the settings.
QString tillPathOnDisk(const QString &tillPath);

} // namespace clickpass
