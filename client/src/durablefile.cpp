#include "durablefile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace clickpass {

FileSystemCalls::~FileSystemCalls() = default;

int FileSystemCalls::open(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t FileSystemCalls::write(int fd, const void *data, size_t size) {
    return ::write(fd, data, size);
}
int FileSystemCalls::fsync(int fd) {
    return ::fsync(fd);
}
int FileSystemCalls::close(int fd) {
    return ::close(fd);
}
int FileSystemCalls::rename(const char *from, const char *to) {
    return ::rename(from, to);
}
int FileSystemCalls::unlink(const char *path) {
    return ::unlink(path);
}

namespace {

FileSystemCalls *callsInUse = nullptr;

// The errno of the first failed step; what a later clean-up step sets must
// not hide it.
class FirstFailure {
public:
    bool failedWith(int error) {
        if (failure == 0)
            failure = error != 0 ? error : EIO;
        return false;
    }
    int error() const { return failure; }

private:
    int failure = 0;
};

bool writeWhole(FileSystemCalls &calls, int fd, const QByteArray &content, FirstFailure &failure) {
    const char *next = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t written = calls.write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure.failedWith(errno);
        if (written == 0)
            return failure.failedWith(ENOSPC);
        next += written;
        left -= written;
    }
    return true;
}

bool syncFolder(FileSystemCalls &calls, const QByteArray &folder, FirstFailure &failure) {
    const int fd = calls.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return failure.failedWith(errno);
    const bool synced = calls.fsync(fd) == 0 || failure.failedWith(errno);
    calls.close(fd);
    return synced;
}

} // namespace

FileSystemCalls &fileSystemCalls() {
    static FileSystemCalls real;
    return callsInUse ? *callsInUse : real;
}

void useFileSystemCalls(FileSystemCalls *calls) {
    callsInUse = calls;
}

int replaceFileDurably(const QString &folder, const QString &name, const QByteArray &content) {
    FileSystemCalls &calls = fileSystemCalls();
    FirstFailure failure;
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray target = folderPath + '/' + QFile::encodeName(name);
    const QByteArray temporary = target + ".tmp";
    // A temporary file left by a power cut is never read; it is overwritten.
    calls.unlink(temporary.constData());
    const int fd = calls.open(temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure.failedWith(errno);
        return failure.error();
    }
    const bool written = writeWhole(calls, fd, content, failure) &&
                         (calls.fsync(fd) == 0 || failure.failedWith(errno));
    const bool closed = calls.close(fd) == 0 || failure.failedWith(errno);
    // Nothing unsynced or half written ever takes the old file's place.
    const bool renamed =
        written && closed &&
        (calls.rename(temporary.constData(), target.constData()) == 0 || failure.failedWith(errno));
    if (!renamed) {
        calls.unlink(temporary.constData());
        return failure.error();
    }
    syncFolder(calls, folderPath, failure);
    return failure.error();
}

} // namespace clickpass
