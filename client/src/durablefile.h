#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace clickpass {

// The system calls that the journal's file steps make. Tests put a recording
// or failing set in place to see their order and to fail any one of them.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls();
    virtual int open(const char *path, int flags, mode_t mode);
    virtual int openat(int folderFd, const char *name, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void *data, size_t size);
    virtual int fsync(int fd);
    virtual int fdatasync(int fd);
    virtual int close(int fd);
    virtual int renameat(int folderFd, const char *from, const char *to);
    virtual int linkat(int folderFd, const char *from, const char *to);
    // A rename that fails rather than replace a file named `to`.
    virtual int renameNoReplace(int folderFd, const char *from, const char *to);
    virtual int unlinkat(int folderFd, const char *name);
};

// The calls in use: the real ones unless a test put others in place.
FileSystemCalls &fileSystemCalls();
// Puts `calls` in place; nullptr gives the real ones back.
void useFileSystemCalls(FileSystemCalls *calls);

// Writes all of `content` at the end of fd, then syncs its data. 0 when done,
// else the errno of the step that failed; part of it may then be written.
int appendDurably(int fd, const QByteArray &content);

// Replaces the file `name` in the folder with content so that a power cut
// leaves either the old file or the new one, whole: written to a temporary
// file beside it, synced, renamed over it, and the folder synced. The file is
// private to its owner. When `keepOldAs` is given, the old file is first
// linked under that name, which must not exist yet. 0 when every step was
// done, else the errno of the step that failed. The old file then stays as
// it was, except when the last step, the folder's sync, failed: the new file
// has then taken its place (and the old one is linked under `keepOldAs`), but
// a power cut may yet bring the old one back.
int replaceFileDurably(int folderFd, const QString &name, const QByteArray &content,
                       const QString &keepOldAs = QString());

} // namespace clickpass
