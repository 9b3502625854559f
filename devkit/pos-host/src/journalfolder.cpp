/*
 * Looks at the journal folder below a root without changing anything and reports what stands in
 * the way of using it. The folder's own checks come first and the first failure ends them; the
 * journal file, its payments and the files set aside are looked at only in a folder that passed.
 */
#include "journalfolder.h"

#include "clickpasssettings.h"
#include "configparser/rootedpath.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace poshost {

namespace {

// The plugin makes a missing folder itself when this user may write its parent.
QString missingFolderProblem(const QString &path) {
    // Making an entry in a folder takes both write and search permission on it, hence the two
    // flags.
    const QByteArray parent = QFile::encodeName(QFileInfo(path).path());
    if (::access(parent.constData(), W_OK | X_OK) == 0)
        return QString();
    return "does not exist, and this user cannot make it (create it as the install steps "
           "in docs/operating.md do)";
}

QString journalFileProblem(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder + "/journal");
    struct stat status = {};
    // A journal that cannot be looked up, such as one not yet made, is not reported as a problem.
    if (::lstat(path.constData(), &status) != 0)
        return QString();
    if (!S_ISREG(status.st_mode))
        return "its journal is not a regular file";
    if (status.st_uid != ::geteuid())
        return "its journal belongs to another user";
    // Any permission bit for group or others counts: 0600 passes, while 0640 leaves 0040 and is
    // reported.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "its journal is open to other users";
    return QString();
}

QList<HeldPayment> heldPayments(const QString &folder) {
    QFile file(folder + "/journal");
    QList<HeldPayment> held;
    if (!file.open(QIODevice::ReadOnly))
        return held;
    // The plugin reads no further either.
    for (const QByteArray &line : file.read(512 * 1024).split('\n')) {
        if (!line.startsWith("payment "))
            continue;
        // 8 is the length of "payment ". A record cut off by the read limit is no valid JSON, so
        // it gives an empty object and is skipped below for its missing id.
        const QJsonObject record = QJsonDocument::fromJson(line.mid(8)).object();
        if (record.value("id").toString().isEmpty())
            continue;
        // JSON numbers are read as doubles, which are exact for whole numbers up to 2^53. A
        // missing sum becomes 0 and a missing text an empty string.
        held.append({record.value("id").toString(), qint64(record.value("sum").toDouble()),
                     record.value("cashbox").toString(), record.value("service").toString(),
                     record.value("url").toString()});
    }
    return held;
}

} // namespace

JournalFolder checkJournalFolder(const QString &rootDirectory) {
    JournalFolder folder;
    folder.path = config::pathBelowRoot(rootDirectory,
                                        QString::fromLatin1(clickpass::settings::kJournalFolder));
    const QByteArray path = QFile::encodeName(folder.path);
    struct stat status = {};
    // lstat does not follow a link at the folder's own path, which is what lets the next branch
    // see one.
    if (::lstat(path.constData(), &status) != 0) {
        folder.problem = errno == ENOENT ? missingFolderProblem(folder.path)
                                         : QString::fromLocal8Bit(std::strerror(errno));
    } else if (S_ISLNK(status.st_mode)) {
        folder.problem = "is a symbolic link";
    } else if (!S_ISDIR(status.st_mode)) {
        folder.problem = "is not a folder";
    } else if (status.st_uid != ::geteuid()) {
        folder.problem = "belongs to another user than the host's";
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Here only write permission matters: 0755 passes, while 0775 leaves 0020 and is refused.
        folder.problem = "other users may write to it";
    } else {
        folder.fileProblem = journalFileProblem(folder.path);
        // With a file problem the list stays empty, which then does not mean that no payments are
        // held.
        if (folder.fileProblem.isEmpty())
            folder.held = heldPayments(folder.path);
        for (int number = 1; number <= 4; ++number) {
            struct stat setAside = {};
            const QByteArray name =
                QFile::encodeName(folder.path + "/journal.bad." + QString::number(number));
            // Any kind of entry with such a name is counted, and gaps in the numbering do not
            // matter.
            folder.setAsideFiles += ::lstat(name.constData(), &setAside) == 0 ? 1 : 0;
        }
    }
    return folder;
}

} // namespace poshost
