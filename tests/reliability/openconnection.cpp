/*
 * Joins two views of /proc: the socket inodes behind a process's descriptors, and the TCP table
 * that gives each inode's remote port. A process with no sockets, or a table that cannot be
 * opened, counts as having no connection.
 */
#include "openconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace reliability {

namespace {

QSet<QString> socketInodes(qint64 pid) {
    QSet<QString> inodes;
    static const QRegularExpression socketLink(QStringLiteral("^socket:\\[(\\d+)\\]$"));
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System)) {
        // The link target may come back as an absolute path ending in "socket:[123]", so only the
        // part after the last slash is matched.
        const auto match = socketLink.match(fd.symLinkTarget().section('/', -1));
        if (match.hasMatch())
            inodes.insert(match.captured(1));
    }
    return inodes;
}

} // namespace

bool hasConnectionTo(qint64 pid, quint16 port) {
    const QSet<QString> inodes = socketInodes(pid);
    QFile table(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (inodes.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    // The table writes ports as four uppercase hex digits: 8080 becomes "1F90" and 80 becomes
    // "0050".
    const QString remotePort = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    table.readLine(); // the column names
    while (!table.atEnd()) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(' ');
        // The table also lists other processes' sockets, so a matching port counts only together
        // with an inode this process holds.
        if (fields.size() > 9 && fields[2].section(':', 1) == remotePort &&
            inodes.contains(fields[9]))
            return true;
    }
    return false;
}

} // namespace reliability
