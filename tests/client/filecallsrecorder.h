#pragma once

#include "durablefile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>

// Stands in for the journal's system calls while it lives: records each as
// "CALL NAME" (the file's name alone, "." for a folder), in order, and fails
// the chosen call of the chosen save (a save opens the temporary file) with an
// errno, without doing it.
class FileCallsRecorder : public clickpass::FileSystemCalls {
public:
    FileCallsRecorder() { clickpass::useFileSystemCalls(this); }
    ~FileCallsRecorder() override { clickpass::useFileSystemCalls(nullptr); }
    FileCallsRecorder(const FileCallsRecorder &) = delete;
    FileCallsRecorder &operator=(const FileCallsRecorder &) = delete;

    // Fails the first call that begins with `call` ("write journal.tmp",
    // "rename", "fsync .") within save number `save` (from 1); every save
    // from that one on when `everySaveFrom`.
    void failAt(int save, const QString &call, int error, bool everySaveFrom = false) {
        failSave = save;
        failCall = call;
        failError = error;
        failEvery = everySaveFrom;
    }

    int open(const char *path, int flags, mode_t mode) override {
        const QString name = (flags & O_DIRECTORY) ? QStringLiteral(".") : baseName(path);
        if ((flags & O_CREAT) && name.endsWith(QLatin1String(".tmp")))
            ++saves;
        if (fails(QStringLiteral("open ") + name))
            return -1;
        const int fd = FileSystemCalls::open(path, flags, mode);
        if (fd >= 0)
            names.insert(fd, name);
        return fd;
    }
    ssize_t write(int fd, const void *data, size_t size) override {
        if (fails(QStringLiteral("write ") + names.value(fd)))
            return -1;
        return FileSystemCalls::write(fd, data, size);
    }
    int fsync(int fd) override {
        if (fails(QStringLiteral("fsync ") + names.value(fd)))
            return -1;
        return FileSystemCalls::fsync(fd);
    }
    int close(int fd) override {
        const QString name = names.take(fd);
        // The descriptor is gone either way, as after a close that fails.
        const int closed = FileSystemCalls::close(fd);
        return fails(QStringLiteral("close ") + name) ? -1 : closed;
    }
    int rename(const char *from, const char *to) override {
        if (fails(QStringLiteral("rename %1 %2").arg(baseName(from), baseName(to))))
            return -1;
        return FileSystemCalls::rename(from, to);
    }
    int unlink(const char *path) override {
        if (fails(QStringLiteral("unlink ") + baseName(path)))
            return -1;
        return FileSystemCalls::unlink(path);
    }

    QStringList calls;
    int saves = 0;
    int failures = 0;

private:
    static QString baseName(const char *path) {
        const QByteArray whole(path);
        return QString::fromLocal8Bit(whole.mid(whole.lastIndexOf('/') + 1));
    }
    bool fails(const QString &call) {
        calls << call;
        const bool inSave = failEvery ? saves >= failSave : saves == failSave;
        if (failSave == 0 || !inSave || !call.startsWith(failCall) || (!failEvery && failures > 0))
            return false;
        ++failures;
        calls.last() += QStringLiteral(" FAILED");
        errno = failError;
        return true;
    }

    QHash<int, QString> names;
    int failSave = 0;
    QString failCall;
    int failError = 0;
    bool failEvery = false;
};
