/*
 * Writes content and syncs it, either by appending to an open file or by replacing a file whole.
 * Both ways take their system calls from fileSystemCalls(), which hands out the real set or the
 * one last given to useFileSystemCalls(), and both report through a FirstFailure, whose error() is
 * 0 when no step failed. A replacement depends on its order of write, sync, rename and sync of the
 * folder, so these steps must not be moved.
 */
#include "durablefile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace clickpass {

FileSystemCalls::~FileSystemCalls() = default;

int FileSystemCalls::open(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int FileSystemCalls::openat(int folderFd, const char *name, int flags, mode_t mode) {
    return ::openat(folderFd, name, flags, mode);
}
ssize_t FileSystemCalls::write(int fd, const void *data, size_t size) {
    return ::write(fd, data, size);
}
int FileSystemCalls::fsync(int fd) {
    return ::fsync(fd);
}
int FileSystemCalls::fdatasync(int fd) {
    return ::fdatasync(fd);
}
int FileSystemCalls::close(int fd) {
    return ::close(fd);
}
int FileSystemCalls::renameat(int folderFd, const char *from, const char *to) {
    return ::renameat(folderFd, from, folderFd, to);
}
int FileSystemCalls::linkat(int folderFd, const char *from, const char *to) {
    return ::linkat(folderFd, from, folderFd, to, 0);
}
int FileSystemCalls::renameNoReplace(int folderFd, const char *from, const char *to) {
    return ::renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE);
}
int FileSystemCalls::unlinkat(int folderFd, const char *name) {
    return ::unlinkat(folderFd, name, 0);
}

namespace {

// Not owned: the object must live until useFileSystemCalls() puts another set or nullptr in its
// place.
FileSystemCalls *callsInUse = nullptr;

// The errno of the first failed step; what a later clean-up step sets must
// not hide it.
class FirstFailure {
public:
    // Returns false so that it can end an || chain. After an fsync that fails with EIO and a close
    // that fails with EBADF, error() is still EIO. An error of 0 is stored as EIO, since 0 would
    // read as success.
    bool failedWith(int error) {
        if (failure == 0)
            failure = error != 0 ? error : EIO;
        return false;
    }
    int error() const { return failure; }

private:
    int failure = 0;
};

// A write may take less than it was asked to: when 60 of 100 bytes are written, the next call
// starts at byte 60 with 40 left. Empty content makes no call and succeeds.
bool writeWhole(FileSystemCalls &calls, int fd, const QByteArray &content, FirstFailure &failure) {
    const char *next = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t written = calls.write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure.failedWith(errno);
        // A write that makes no progress could repeat without end, so it is reported as a full
        // disk.
        if (written == 0)
            return failure.failedWith(ENOSPC);
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

FileSystemCalls &fileSystemCalls() {
    static FileSystemCalls real;
    return callsInUse ? *callsInUse : real;
}

void useFileSystemCalls(FileSystemCalls *calls) {
    callsInUse = calls;
}

int appendDurably(int fd, const QByteArray &content) {
    FileSystemCalls &calls = fileSystemCalls();
    FirstFailure failure;
    if (writeWhole(calls, fd, content, failure) && calls.fdatasync(fd) != 0)
        failure.failedWith(errno);
    return failure.error();
}

int replaceFileDurably(int folderFd, const QString &name, const QByteArray &content,
                       const QString &keepOldAs) {
    FileSystemCalls &calls = fileSystemCalls();
    FirstFailure failure;
    const QByteArray target = QFile::encodeName(name);
    const QByteArray temporary = target + ".tmp";
    // A temporary file left by a power cut is never read; it is overwritten.
    calls.unlinkat(folderFd, temporary.constData());
    // O_EXCL refuses a name that exists, which is why a leftover is unlinked first.
    const int fd = calls.openat(folderFd, temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure.failedWith(errno);
        return failure.error();
    }
    const bool written = writeWhole(calls, fd, content, failure) &&
                         (calls.fsync(fd) == 0 || failure.failedWith(errno));
    // A statement of its own, so that the descriptor is closed even when the write or the sync
    // failed.
    const bool closed = calls.close(fd) == 0 || failure.failedWith(errno);
    // The old file is kept under its other name only once the new one is
    // whole on disk, and never over a file of that name.
    const QByteArray keptName = QFile::encodeName(keepOldAs);
    const bool kept = written && closed &&
                      (keepOldAs.isEmpty() ||
                       calls.linkat(folderFd, target.constData(), keptName.constData()) == 0 ||
                       failure.failedWith(errno));
    // Nothing unsynced or half written ever takes the old file's place.
    const bool renamed =
        kept && (calls.renameat(folderFd, temporary.constData(), target.constData()) == 0 ||
                 failure.failedWith(errno));
    if (!renamed) {
        // When linkat itself failed, for instance because the name was taken, kept is false: the
        // file of that name is then not this call's to remove.
        if (kept && !keepOldAs.isEmpty())
            calls.unlinkat(folderFd, keptName.constData());
        calls.unlinkat(folderFd, temporary.constData());
        return failure.error();
    }
    // The rename is a change to the folder, so the folder is synced too. A failure here is
    // reported but nothing is undone.
    if (calls.fsync(folderFd) != 0)
        failure.failedWith(errno);
    return failure.error();
}

} // namespace clickpass
