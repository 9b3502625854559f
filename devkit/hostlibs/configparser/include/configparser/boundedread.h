#pragma once

#include <QByteArray>
#include <QString>

namespace config {

// QSettings would open a FIFO and wait for a writer, and read any file whole,
// while the host waits for the plugin on its own thread.
//
// Reads the whole file when it is a regular file (a link to one counts) of at
// most maxBytes. Anything else (a FIFO, a device, a directory, a larger file)
// gives false at once, without blocking or reading it.
bool readBoundedRegularFile(const QString &path, qint64 maxBytes, QByteArray *content);

} // namespace config
