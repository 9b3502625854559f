#pragma once

#include "durablefile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>

// Stands in for the journal's system calls while it lives: records each as
// "CALL NAME" (the file's name alone, "." for the folder), in order, and fails
// a chosen call of a chosen step with an errno, without doing it. A step
// begins where a file is written anew (the temporary file is cleared) or
// where an append begins.
class FileCallsRecorder : public clickpass::FileSystemCalls {
public:
    FileCallsRecorder() { clickpass::useFileSystemCalls(this); }
    ~FileCallsRecorder() override { clickpass::useFileSystemCalls(nullptr); }
    FileCallsRecorder(const FileCallsRecorder &) = delete;
    FileCallsRecorder &operator=(const FileCallsRecorder &) = delete;

    // Fails the first call that begins with `call` ("write journal.tmp",
    // "rename", "fsync .") within step `step` (from 1, counted from here);
    // when `fromThenOn`, every call of that kind ("write", "fsync" with
    // "fdatasync", ...) from that step on, as a full or failed disk does.
    void failAt(int step, const QString &call, int error, bool fromThenOn = false) {
        steps = 0;
        failStep = step;
        failCall = call;
        failKind = kindOf(call);
        failError = error;
        failFromThenOn = fromThenOn;
        failures = 0;
        anyStep = false;
    }
    // Fails the first call that begins with `call`, whatever the step.
    void failFirst(const QString &call, int error) {
        failAt(1, call, error);
        anyStep = true;
    }

    int open(const char *path, int flags, mode_t mode) override {
        const QString name = (flags & O_DIRECTORY) ? QStringLiteral(".") : baseName(path);
        if (fails(QStringLiteral("open ") + name))
            return -1;
        const int fd = FileSystemCalls::open(path, flags, mode);
        if (fd >= 0)
            names.insert(fd, name);
        return fd;
    }
    int openat(int folderFd, const char *name, int flags, mode_t mode) override {
        if ((flags & O_CREAT) && QByteArray(name).endsWith(".tmp"))
            ++steps;
        if (fails(QStringLiteral("open ") + QString::fromLocal8Bit(name)))
            return -1;
        const int fd = FileSystemCalls::openat(folderFd, name, flags, mode);
        if (fd >= 0)
            names.insert(fd, QString::fromLocal8Bit(name));
        return fd;
    }
    ssize_t write(int fd, const void *data, size_t size) override {
        const QString call = QStringLiteral("write ") + names.value(fd);
        if (call == QLatin1String("write journal") && lastCall != call)
            ++steps;
        if (fails(call))
            return -1;
        return FileSystemCalls::write(fd, data, size);
    }
    int fsync(int fd) override {
        if (fails(QStringLiteral("fsync ") + names.value(fd)))
            return -1;
        return FileSystemCalls::fsync(fd);
    }
    int fdatasync(int fd) override {
        if (fails(QStringLiteral("fdatasync ") + names.value(fd)))
            return -1;
        return FileSystemCalls::fdatasync(fd);
    }
    int close(int fd) override {
        const QString name = names.take(fd);
        // The descriptor is gone either way, as after a close that fails.
        const int closed = FileSystemCalls::close(fd);
        return fails(QStringLiteral("close ") + name) ? -1 : closed;
    }
    int renameat(int folderFd, const char *from, const char *to) override {
        if (fails(QStringLiteral("rename %1 %2")
                      .arg(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to))))
            return -1;
        return FileSystemCalls::renameat(folderFd, from, to);
    }
    int linkat(int folderFd, const char *from, const char *to) override {
        if (fails(QStringLiteral("link %1 %2")
                      .arg(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to))))
            return -1;
        return FileSystemCalls::linkat(folderFd, from, to);
    }
    int renameNoReplace(int folderFd, const char *from, const char *to) override {
        if (fails(QStringLiteral("rename %1 %2 unless it exists")
                      .arg(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to))))
            return -1;
        return FileSystemCalls::renameNoReplace(folderFd, from, to);
    }
    int unlinkat(int folderFd, const char *name) override {
        if (fails(QStringLiteral("unlink ") + QString::fromLocal8Bit(name)))
            return -1;
        return FileSystemCalls::unlinkat(folderFd, name);
    }

    QStringList calls;
    int steps = 0;
    int failures = 0;

private:
    static QString baseName(const char *path) {
        const QByteArray whole(path);
        return QString::fromLocal8Bit(whole.mid(whole.lastIndexOf('/') + 1));
    }
    static QString kindOf(const QString &call) {
        const QString verb = call.section(QLatin1Char(' '), 0, 0);
        return verb == QLatin1String("fdatasync") ? QStringLiteral("fsync") : verb;
    }
    bool fails(const QString &call) {
        calls << call;
        lastCall = call;
        const bool inStep = anyStep || (failFromThenOn ? steps >= failStep : steps == failStep);
        const bool matches =
            failFromThenOn && failures > 0 ? kindOf(call) == failKind : call.startsWith(failCall);
        if (failStep == 0 || !inStep || !matches || (!failFromThenOn && failures > 0))
            return false;
        ++failures;
        calls.last() += QStringLiteral(" FAILED");
        lastCall = calls.last();
        errno = failError;
        return true;
    }

    QHash<int, QString> names;
    QString lastCall;
    int failStep = 0;
    QString failCall;
    QString failKind;
    int failError = 0;
    bool failFromThenOn = false;
    bool anyStep = false;
};
