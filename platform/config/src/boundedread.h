#pragma once

#include <QByteArray>
#include <QString>

namespace config {

// Reads the whole file when it is a regular file (a link to one counts) of at
// most maxBytes. Anything else (a FIFO, a device, a directory, a larger file)
// gives false at once, without blocking or reading it.
bool readBoundedRegularFile(const QString &path, qint64 maxBytes, QByteArray *content);

} // namespace config
