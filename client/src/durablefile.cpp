/*
 * Swaps in new file content through a neighbouring ".tmp" file. The order carries the guarantee:
 * the data is synced before the rename, and the folder after it.
 */
#include "durablefile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace clickpass {

namespace {

// A write may take only part of the data: if 60 of 100 bytes go out, the next round starts at byte
// 60 with 40 left.
bool writeWhole(int fd, const QByteArray &content) {
    const char *next = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        // A signal arrived before anything was written, so the same range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

bool syncFolder(const QByteArray &folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool replaceFileDurably(const QString &folder, const QString &name, const QByteArray &content) {
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray target = folderPath + '/' + QFile::encodeName(name);
    const QByteArray temporary = target + ".tmp";
    // A temporary file left by a power cut is never read; it is overwritten.
    ::unlink(temporary.constData());
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Synced before the rename, otherwise a power cut could leave the final name on incomplete
    // data.
    const bool written = writeWhole(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    // The rename is a change to the folder, so syncing the file alone would not make it last.
    return syncFolder(folderPath);
}

} // namespace clickpass
