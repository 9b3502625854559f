/*
 * Finds the settings file below a root directory and records its state and, where possible, its
 * parsed values. readSettingsFile follows the path with stat and returns at the first obstacle,
 * leaving the remaining fields at their defaults: a failed lookup, something other than a regular
 * file, or a file over the size bound. What passes these tests is read within the same bound and
 * parsed.
 */
#include "settingsfile.h"

#include "clickpasssettings.h"
#include "config.h"
#include "configparser/boundedread.h"
#include "configparser/iniparser.h"
#include "configparser/rootedpath.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace poshost {

namespace {

const QString kSettingsPath = QString::fromLatin1(clickpass::settings::kFilePath);

QString lookupErrorText(int error) {
    switch (error) {
    case ELOOP:
        return "a loop of symbolic links";
    case EACCES:
        return "a folder on its path cannot be searched by this user";
    case ENAMETOOLONG:
        return "its path is too long";
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Only a regular file is opened, so this cannot block; nothing is read.
bool canOpenForReading(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Nothing there is what the store reads as absent; any other failure to
// follow the path the person must be told, not "it does not exist".
void noteLookupFailure(SettingsFile &file, const QByteArray &path, int error) {
    // ENOTDIR means that a part of the path is a file rather than a folder, so nothing can lie
    // below it.
    if (error == ENOENT || error == ENOTDIR)
        return;
    struct stat link = {};
    // lstat does not follow the last link, so a link that loops is still found to exist. In a
    // folder that cannot be searched it fails as well, and exists stays false.
    file.exists = ::lstat(path.constData(), &link) == 0;
    file.lookupError = lookupErrorText(error);
}

} // namespace

SettingsFile readSettingsFile(const QString &rootDirectory) {
    SettingsFile file;
    file.path = config::pathBelowRoot(rootDirectory, kSettingsPath);
    const QByteArray path = QFile::encodeName(file.path);
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0) {
        // errno is passed on directly after the failed stat; a further system call in between
        // could overwrite it.
        noteLookupFailure(file, path, errno);
        return file;
    }
    file.exists = true;
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    file.mode = static_cast<int>(status.st_mode & 07777);
    file.regularFile = S_ISREG(status.st_mode);
    if (!file.regularFile)
        return file;
    if (status.st_size > Config::maxFileBytes) {
        file.tooLarge = true;
        // The content is skipped, but the report still tells whether this user could open the
        // file.
        file.readable = canOpenForReading(path);
        return file;
    }
    QByteArray content;
    // The bound is passed again because the file can grow between stat and this read.
    file.readable = config::readBoundedRegularFile(file.path, Config::maxFileBytes, &content);
    if (file.readable)
        file.values = config::parseIni(content);
    return file;
}

} // namespace poshost
