/*
 * Scans a process's status text for its resident size, giving nothing for a non-positive pid, an
 * unreadable file, a missing line or a number that does not parse.
 */
#include "residentmemory.h"

#include <QFile>

namespace reliability {

std::optional<qint64> residentKiB(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        // "VmRSS:     12345 kB"
        bool ok = false;
        const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? std::optional<qint64>(kib) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace reliability
