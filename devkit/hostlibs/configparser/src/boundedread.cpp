#include "configparser/boundedread.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace config {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    const int fd;
};

// Reads until the end or until more than maxBytes have come: a file may grow
// after its size was looked at.
bool readAtMost(int fd, qint64 maxBytes, QByteArray *content) {
    QByteArray data(static_cast<int>(maxBytes + 1), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled <= maxBytes) {
        const ssize_t got =
            ::read(fd, data.data() + filled, static_cast<size_t>(maxBytes + 1 - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return false;
    data.truncate(static_cast<int>(filled));
    *content = data;
    return true;
}

} // namespace

bool readBoundedRegularFile(const QString &path, qint64 maxBytes, QByteArray *content) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0)
        return false;
    struct stat status = {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return false;
    return readAtMost(file.fd, maxBytes, content);
}

} // namespace config
