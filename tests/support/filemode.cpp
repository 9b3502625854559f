/*
 * Writes a file under a mode no wider than owner read and write, then applies the requested mode
 * once the content is complete.
 */
#include "filemode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool writeFileWithMode(const QString &path, const QByteArray &content, mode_t mode) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // Narrow the mode before anything secret is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A mode of 0644 becomes 0600 here, and 0440 becomes 0400; the handle already open can still
    // write.
    if (::chmod(QFile::encodeName(path).constData(), mode & 0600) != 0)
        return false;
    if (file.write(content) != content.size())
        return false;
    // Closing flushes the buffered content before the final mode is set.
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
