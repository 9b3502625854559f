/*
 * Keeps payments on disk while their outcome is open, so that one cut off by a crash can be
 * reported or reversed later. open() takes the folder and its lock, reads the file and passes the
 * stored ids to the duplicate guard. A payment then runs beginPayment, attachPaymentId once its id
 * is known, and one of endPayment, dropPayment or keepPayment; while paymentBegun is set, its
 * record is the last of content.records. Kept records are offered by nextLeftPayment and removed
 * by settle. Changes go to memory first, then through writeStep, which appends a line or has
 * compact rewrite the file.
 */
#include "paymentjournal.h"

#include "amounttext.h"
#include "durablefile.h"
#include "recentpaymentids.h"
#include "reconciliation.h"

#include "log4qt/logger.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clickpass {

namespace {

QString lockName() {
    return QStringLiteral("journal.lock");
}
QString setAsideName(int number) {
    return QStringLiteral("journal.bad.%1").arg(number);
}

QString errnoText(int error) {
    return QStringLiteral("%1 (errno %2)")
        .arg(QString::fromLocal8Bit(std::strerror(error)), QString::number(error));
}

bool isPrivateToOwner(mode_t mode) {
    return (mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The folder, opened once: every file of the journal is reached from this
// descriptor, so that the folder checked is the folder written. -1 and the
// reason when it cannot hold the journal. A missing folder is made, private,
// where the host's user may.
int openFolder(const QString &folder, QString &problem) {
    const QByteArray path = QFile::encodeName(folder);
    // An existing folder can give EACCES or EROFS instead of EEXIST when its parent is not
    // writable, so these errors are left for the open below to decide.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST && errno != EACCES &&
        errno != EROFS) {
        problem = errnoText(errno);
        return -1;
    }
    const int fd = fileSystemCalls().open(path.constData(),
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        struct stat status = {};
        if (::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode))
            problem = QStringLiteral("папка является символической ссылкой");
        else if (error == ENOTDIR)
            problem = QStringLiteral("это не папка");
        else
            problem = errnoText(error);
        return -1;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        problem = errnoText(errno);
    else if (status.st_uid != ::geteuid())
        problem = QStringLiteral("папка принадлежит другому пользователю");
    else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        problem = QStringLiteral("в папку могут писать другие пользователи");
    // A null problem is the sign of success, so the caller has to pass in a null string.
    if (problem.isNull())
        return fd;
    fileSystemCalls().close(fd);
    return -1;
}

// A lock of the whole process on the folder's journal: -1 when another
// process holds it or it cannot be taken.
int takeLock(int folderFd, QString &problem) {
    const int fd = fileSystemCalls().openat(folderFd, QFile::encodeName(lockName()).constData(),
                                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = errnoText(errno);
        return -1;
    }
    // LOCK_NB refuses at once instead of holding up the till. The lock ends with the process, so a
    // crash leaves none behind, though the file stays.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? QStringLiteral("журнал занят другим процессом")
                                       : errnoText(errno);
        fileSystemCalls().close(fd);
        return -1;
    }
    return fd;
}

// One warning per folder and process, so that a till without its journal
// does not fill the log.
bool firstWarningFor(const QString &folder) {
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker locker(&mutex);
    if (warned.contains(folder))
        return false;
    warned.insert(folder);
    return true;
}

// A file can be trusted and still have a problem: its bytes are then decoded, but readFile has the
// file set aside.
struct ReadFile {
    bool exists = false;
    QByteArray bytes;
    QString problem;     // why what was read is not trusted whole
    bool trusted = true; // false: nothing of it is read
};

ReadFile readJournalFile(int folderFd, const QString &name) {
    ReadFile read;
    // O_NONBLOCK keeps a pipe under this name from blocking the open; the check for a regular file
    // then refuses it.
    const int fd = fileSystemCalls().openat(folderFd, QFile::encodeName(name).constData(),
                                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        if (errno == ENOENT)
            return read;
        read.exists = true;
        read.trusted = false;
        read.problem = errno == ELOOP ? QStringLiteral("файл является символической ссылкой")
                                      : errnoText(errno);
        return read;
    }
    read.exists = true;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        read.trusted = false;
        read.problem = QStringLiteral("это не обычный файл");
    } else if (status.st_uid != ::geteuid()) {
        read.trusted = false;
        read.problem = QStringLiteral("файл принадлежит другому пользователю");
    } else {
        // From here on a problem leaves trusted set, so that payments in a readable file are still
        // found. A later problem replaces an earlier one.
        if (!isPrivateToOwner(status.st_mode))
            read.problem = QStringLiteral("файл доступен группе или другим пользователям");
        if (status.st_size > maxJournalFileSize)
            read.problem = QStringLiteral("файл больше %1 байт").arg(maxJournalFileSize);
        read.bytes.resize(static_cast<int>(maxJournalFileSize));
        qint64 total = 0;
        while (total < maxJournalFileSize) {
            const ssize_t got = ::read(fd, read.bytes.data() + total,
                                       static_cast<size_t>(maxJournalFileSize - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                read.problem = errnoText(errno);
            if (got <= 0)
                break;
            total += got;
        }
        read.bytes.truncate(static_cast<int>(total));
    }
    fileSystemCalls().close(fd);
    return read;
}

// The first set-aside name not taken, or a null text when all are.
QString freeSetAsideName(int folderFd) {
    for (int number = 1; number <= maxJournalSetAsideFiles; ++number) {
        struct stat status = {};
        // Only ENOENT means free: a dangling link, or an entry that cannot be examined, counts as
        // taken.
        if (::fstatat(folderFd, QFile::encodeName(setAsideName(number)).constData(), &status,
                      AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT)
            return setAsideName(number);
    }
    return QString();
}

} // namespace

PaymentJournal::PaymentJournal(Log4Qt::Logger *logger)
    : logger(logger)
    , clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

PaymentJournal::~PaymentJournal() {
    closeFile();
    for (const int fd : {lockFd, folderFd}) {
        if (fd >= 0)
            fileSystemCalls().close(fd);
    }
}

// Lets go of a journal found unusable after the lock was taken, so both descriptors must be valid
// here. Ids already passed to the guard stay there.
void PaymentJournal::stopUsing() {
    closeFile();
    fileSystemCalls().close(lockFd);
    fileSystemCalls().close(folderFd);
    lockFd = folderFd = -1;
    content = JournalContent();
    otherServiceIds.clear();
}

void PaymentJournal::closeFile() {
    if (fileFd >= 0)
        fileSystemCalls().close(fileFd);
    fileFd = -1;
}

QString PaymentJournal::filePath(const QString &name) const {
    return folder + QLatin1Char('/') + name;
}

// Can be repeated for the same folder; for another one it returns false and the first stays in
// use. recentIds is kept by pointer and must outlive that use. True can also follow a failed
// write, which a later step repeats.
bool PaymentJournal::open(const QString &journalFolder, RecentPaymentIds &recentIds,
                          const Service &settingsService) {
    if (isOpen())
        return journalFolder == folder;
    QString problem;
    const int openedFolder = openFolder(journalFolder, problem);
    const int lock = openedFolder >= 0 ? takeLock(openedFolder, problem) : -1;
    if (lock < 0) {
        if (openedFolder >= 0)
            fileSystemCalls().close(openedFolder);
        if (firstWarningFor(journalFolder))
            logger->warn(QStringLiteral("Журнал платежей в папке %1 не используется: %2. Оплата "
                                        "проводится без него: платёж, прерванный сбоем, не "
                                        "отменяется, повтор номера после перезапуска не виден")
                             .arg(journalFolder, problem));
        return false;
    }
    folder = journalFolder;
    folderFd = openedFolder;
    lockFd = lock;
    ids = &recentIds;
    service = {settingsService.id.left(maxJournalServiceLength),
               settingsService.url.left(maxJournalUrlLength)};
    const Read read = readFile();
    // A journal that did not name the service was written for the one of the
    // settings: the client had no other.
    for (JournalRecord &record : content.records) {
        if (record.serviceId.isEmpty() && record.serviceUrl.isEmpty()) {
            record.serviceId = service.id;
            record.serviceUrl = service.url;
        }
    }
    // The ids read reach the guard before anything is written, so that the
    // new file holds them too.
    int otherIds = 0;
    // Ids under no service, or under the current one, go to the guard. Those of other services
    // stay out of it, and are held only so that compact can write them back.
    for (auto it = content.paymentIds.begin(); it != content.paymentIds.end(); ++it) {
        if (it.key().isEmpty() || it.key() == service.id) {
            for (const QString &id : it.value())
                ids->remember(id);
        } else if (otherIds < maxJournalOtherServiceIds) {
            // Keeps the end of the list when places run short: with 10 places left and 25 ids,
            // mid(15) gives the last 10.
            const QStringList kept = it.value().mid(
                std::max(0, it.value().size() - (maxJournalOtherServiceIds - otherIds)));
            otherServiceIds.insert(it.key(), kept);
            otherIds += kept.size();
        }
    }
    content.paymentIds.clear();
    const std::vector<qint64> unanswered = reportUnanswered();
    switch (read.outcome) {
    case Read::AsItIs:
        // The file still holds the lines of these records. An end line for each keeps the next
        // start from reporting them again.
        if (!unanswered.empty()) {
            QByteArray lines;
            for (const qint64 number : unanswered)
                lines += endLine(number);
            writeStep(lines);
        }
        break;
    case Read::EarlierFormat:
        if (compact())
            logger->info(QStringLiteral("Журнал платежей %1 прежнего формата перенесён в новый "
                                        "(записей: %2, номеров: %3)")
                             .arg(filePath(fileName()), QString::number(content.records.size()),
                                  QString::number(ids->inOrder().size())));
        break;
    case Read::SetAside:
        if (!setAside(read))
            return false;
        break;
    }
    reportChargedElsewhere();
    return true;
}

// What was read is on disk in the new file before the old one moves aside,
// and no earlier set-aside file is replaced.
bool PaymentJournal::setAside(const Read &read) {
    const QString &problem = read.problem;
    const QString kept = freeSetAsideName(folderFd);
    const QString path = filePath(fileName());
    const int idsRead = ids->inOrder().size() +
                        std::accumulate(otherServiceIds.begin(), otherServiceIds.end(), 0,
                                        [](int n, const QStringList &l) { return n + l.size(); });
    if (kept.isNull()) {
        logger->error(
            QStringLiteral("Журнал платежей %1 не принят как есть: %2. Отложить его "
                           "некуда: в папке уже %3 отложенных файла (%4 и далее). "
                           "Журнал не используется, пока их не уберут")
                .arg(path, problem, QString::number(maxJournalSetAsideFiles), setAsideName(1)));
        stopUsing();
        return false;
    }
    // What was not read cannot be lost: such a file is moved aside at once,
    // which a link (another user's file) may not be allowed to do.
    if (read.nothingRead &&
        fileSystemCalls().renameNoReplace(folderFd, QFile::encodeName(fileName()).constData(),
                                          QFile::encodeName(kept).constData()) != 0) {
        logger->error(QStringLiteral("Журнал платежей %1 не принят как есть: %2. Файл не отложен "
                                     "как %3: %4. Журнал не используется")
                          .arg(path, problem, filePath(kept), errnoText(errno)));
        stopUsing();
        return false;
    }
    const QString keepOldAs = read.nothingRead ? QString() : kept;
    struct stat status = {};
    // compact can fail after the old file already has its new name, so the name itself is looked
    // up before the step is called a failure.
    const bool keptAside =
        compact(keepOldAs) || read.nothingRead ||
        ::fstatat(folderFd, QFile::encodeName(kept).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!keptAside) {
        // Until a later step writes it, the old file stays where it is.
        pendingSetAside = kept;
        logger->error(QStringLiteral("Журнал платежей %1 не принят как есть: %2. Прочитанное "
                                     "(записей: %3, номеров: %4) не записано, прежний файл не "
                                     "отложен")
                          .arg(path, problem, QString::number(content.records.size()),
                               QString::number(idsRead)));
        // The journal stays in use. compact left fileFd closed, so the next writeStep does not
        // append to the old file but replaces it, setting it aside under the pendingSetAside name.
        return true;
    }
    logger->error(QStringLiteral("Журнал платежей %1 не принят как есть: %2. Прочитанное "
                                 "сохранено (записей: %3, номеров: %4), прежний файл отложен "
                                 "как %5")
                      .arg(path, problem, QString::number(content.records.size()),
                           QString::number(idsRead), filePath(kept)));
    return true;
}

// Reversed elsewhere, such a payment could undo another till's sale there, or
// be refused and dropped while its own service keeps the charge.
void PaymentJournal::reportChargedElsewhere() {
    for (const JournalRecord &record : content.records) {
        // A record of another service stays in the journal: it is logged again at the next start,
        // and counts towards maxJournalRecords in beginPayment.
        if (isChargedHere(record))
            continue;
        logger->error(QStringLiteral("Платёж %1 проведён в сервисе %2 (%3), а настройки называют "
                                     "другой: отмена не отправляется. Отмените платёж в том "
                                     "сервисе вручную")
                          .arg(describeRecord(record), record.serviceId, record.serviceUrl));
    }
}

// Fills content and says what open() has to do with the file. fileFd is opened only for a file
// accepted as it stands; in the other cases the next step writes a new one.
PaymentJournal::Read PaymentJournal::readFile() {
    Read outcome;
    const ReadFile read = readJournalFile(folderFd, fileName());
    if (!read.exists)
        return outcome;
    QString problem = read.problem;
    if (read.trusted) {
        const DecodedJournal decoded = decodeJournal(read.bytes);
        // Whatever could be decoded is used, even if a problem sends the file aside: a damaged
        // line must not hide the payments around it.
        content = decoded.content;
        if (!decoded.headerFound)
            problem = QStringLiteral("файл не прочитан");
        else if (decoded.unreadableLines > 0 && problem.isNull())
            problem = QStringLiteral("файл повреждён, не прочитано строк: %1")
                          .arg(decoded.unreadableLines);
        if (problem.isNull() && decoded.earlierFormat) {
            outcome.outcome = Read::EarlierFormat;
            return outcome;
        }
        fileSize = read.bytes.size();
    }
    if (problem.isNull()) {
        fileFd = fileSystemCalls().openat(folderFd, QFile::encodeName(fileName()).constData(),
                                          O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0);
        return outcome;
    }
    outcome.outcome = Read::SetAside;
    outcome.problem = problem;
    outcome.nothingRead = !read.trusted;
    return outcome;
}

// A payment request without an answer leaves no id to reverse; the shop
// reconciles it by sum, cashbox and time. The records that went.
std::vector<qint64> PaymentJournal::reportUnanswered() {
    // Splits the records by whether they have an id, keeping the order: 3 (id), 4 (none), 5 (id)
    // becomes 3, 5, 4. Record 4 is logged and erased, and its number returned for an end line.
    std::vector<qint64> gone;
    auto &records = content.records;
    const auto first =
        std::stable_partition(records.begin(), records.end(),
                              [](const JournalRecord &r) { return !r.paymentId.isEmpty(); });
    for (auto it = first; it != records.end(); ++it) {
        logUnansweredRequest(logger, it->sum, it->cashboxCode, it->timeMs);
        gone.push_back(it->number);
    }
    records.erase(first, records.end());
    return gone;
}

// Returns Recorded only with the line on disk. The payment before has to be ended, dropped or kept
// first, because the later steps take the last record for the current one.
PaymentJournal::Begun PaymentJournal::beginPayment(qint32 sum, const QString &cashboxCode) {
    if (!isOpen())
        return Begun::WithoutJournal;
    if (content.records.size() >= std::size_t(maxJournalRecords))
        return Begun::Full;
    JournalRecord record;
    record.sum = sum;
    record.cashboxCode = cashboxCode.left(maxJournalCashboxLength);
    record.timeMs = clock();
    record.serviceId = service.id;
    record.serviceUrl = service.url;
    record.number = ++content.lastNumber;
    // Added before the write, since writeStep may rewrite the file from content.records; taken out
    // again if the write fails.
    content.records.push_back(record);
    if (!writeStep(beginLine(record))) {
        content.records.pop_back();
        return Begun::NotWritten;
    }
    paymentBegun = true;
    return Begun::Recorded;
}

// True also when there is no journal, so that payment() goes on to confirm. After a failed write
// the id stays in the record, and the next rewrite puts it on disk.
bool PaymentJournal::attachPaymentId(const QString &paymentId) {
    if (!isOpen())
        return true;
    if (!paymentBegun)
        return true;
    content.records.back().paymentId = paymentId;
    return writeStep(idLine(content.records.back().number, paymentId));
}

bool PaymentJournal::endPayment() {
    if (!isOpen() || !paymentBegun)
        return true;
    // Removed before the write, as a rewrite must already lack it. On failure it goes back and
    // paymentBegun stays set, so that payment() can still drop or keep the payment after trying to
    // undo it.
    const JournalRecord record = content.records.back();
    content.records.pop_back();
    if (!writeStep(endLine(record.number))) {
        content.records.push_back(record);
        return false;
    }
    paymentBegun = false;
    return true;
}

// Unlike endPayment it reports no failure: payment() calls it when the host is not told success,
// so a record left on disk concerns no completed sale. The next rewrite leaves it out.
void PaymentJournal::dropPayment() {
    if (!isOpen() || !paymentBegun)
        return;
    const qint64 number = content.records.back().number;
    content.records.pop_back();
    paymentBegun = false;
    writeStep(endLine(number));
}

// Turns the current payment into a left one: with paymentBegun cleared, nextLeftPayment can offer
// it for reversal. The mark is set in memory first, so that a rewrite carries it too.
void PaymentJournal::keepPayment() {
    if (!isOpen() || !paymentBegun)
        return;
    content.records.back().stateUnknownTold = true;
    paymentBegun = false;
    writeStep(unknownLine(content.records.back().number));
}

// Index of the first record to reverse, or -1 when there is none or the wait after a failed
// reversal still runs. The index holds only until the records change. An empty except excludes
// nothing.
int PaymentJournal::nextLeftPayment(const QString &except) const {
    if (!isOpen() || clock() < leftReversalNotBeforeMs)
        return -1;
    // The payment begun is its own call's to settle.
    const std::size_t held = content.records.size() - (paymentBegun ? 1 : 0);
    for (std::size_t i = 0; i < held; ++i) {
        const JournalRecord &record = content.records[i];
        if (isChargedHere(record) && (except.isEmpty() || record.paymentId != except))
            return static_cast<int>(i);
    }
    return -1;
}

// Ignores the wait, and counts the payment under way too.
bool PaymentJournal::holds(const QString &paymentId) const {
    return !paymentId.isEmpty() &&
           std::any_of(content.records.begin(), content.records.end(), [&](const JournalRecord &r) {
               return r.paymentId == paymentId && isChargedHere(r);
           });
}

// Both must match: the same id at another address is another service.
bool PaymentJournal::isChargedHere(const JournalRecord &record) const {
    return record.serviceId == service.id && record.serviceUrl == service.url;
}

// Takes out all left records with this id, duplicates included, and returns them. One belonging to
// another service stays, although its id is equal.
std::vector<JournalRecord> PaymentJournal::settle(const QString &paymentId) {
    std::vector<JournalRecord> settled;
    if (!isOpen() || paymentId.isEmpty())
        return settled;
    auto &records = content.records;
    const auto last = paymentBegun ? records.end() - 1 : records.end();
    const auto end = std::stable_partition(records.begin(), last, [&](const JournalRecord &r) {
        return r.paymentId != paymentId || !isChargedHere(r);
    });
    if (end == last)
        return settled;
    settled.assign(end, last);
    records.erase(end, last);
    QByteArray lines;
    for (const JournalRecord &record : settled)
        lines += endLine(record.number);
    writeStep(lines);
    return settled;
}

qint64 PaymentJournal::reversalUnsettled(std::size_t index) {
    // From a first wait w the waits run w, 2w, 4w and so on, up to leftReversalLongestWaitMs;
    // reversalSettled starts them over.
    leftReversalWaitMs = leftReversalWaitMs == 0
                             ? leftReversalFirstWaitMs
                             : std::min(leftReversalWaitMs * 2, leftReversalLongestWaitMs);
    leftReversalNotBeforeMs = clock() + leftReversalWaitMs;
    const std::size_t held = content.records.size() - (paymentBegun ? 1 : 0);
    if (index + 1 < held) {
        auto &records = content.records;
        // Moves the record behind the other left ones, so that one stubborn payment does not hold
        // up the rest, yet before the one under way: A, B, C, current with index 0 becomes B, C,
        // A, current.
        std::rotate(records.begin() + static_cast<std::ptrdiff_t>(index),
                    records.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                    records.begin() + static_cast<std::ptrdiff_t>(held));
    }
    return leftReversalWaitMs;
}

void PaymentJournal::reversalSettled() {
    leftReversalWaitMs = 0;
    leftReversalNotBeforeMs = 0;
}

// The caller changes content first: a rewrite ignores line and takes its data from memory. False
// means the step may not be on disk.
bool PaymentJournal::writeStep(const QByteArray &line) {
    // With fileSize 10 bytes short of journalCompactionSize, a 10-byte line is still appended and
    // an 11-byte one brings a rewrite.
    if (fileFd < 0 || fileSize + line.size() > journalCompactionSize)
        return compact(pendingSetAside);
    const int error = appendDurably(fileFd, line);
    if (error == 0) {
        fileSize += line.size();
        return true;
    }
    logger->error(QStringLiteral("Журнал платежей %1 не записан: %2")
                      .arg(filePath(fileName()), errnoText(error)));
    // Part of the line may be on disk: the next step writes the file anew.
    closeFile();
    return false;
}

// Writes the live records and known ids as a new file, without the lines of ended payments. With
// keepOldAs the old file is kept under that name.
bool PaymentJournal::compact(const QString &keepOldAs) {
    JournalContent snapshot;
    snapshot.records = content.records;
    snapshot.paymentIds = otherServiceIds;
    snapshot.paymentIds.insert(service.id, ids->inOrder());
    const QByteArray bytes = encodeJournal(snapshot);
    // The old descriptor would go on writing to the replaced file. If the replacement fails it
    // stays closed, so the next step rewrites again.
    closeFile();
    const int error = replaceFileDurably(folderFd, fileName(), bytes, keepOldAs);
    if (error != 0) {
        logger->error(QStringLiteral("Журнал платежей %1 не записан: %2")
                          .arg(filePath(fileName()), errnoText(error)));
        // Only the folder's sync failed: the old file is kept already.
        struct stat status = {};
        if (!keepOldAs.isEmpty() && ::fstatat(folderFd, QFile::encodeName(keepOldAs).constData(),
                                              &status, AT_SYMLINK_NOFOLLOW) == 0)
            pendingSetAside.clear();
        return false;
    }
    pendingSetAside.clear();
    fileSize = bytes.size();
    fileFd = fileSystemCalls().openat(folderFd, QFile::encodeName(fileName()).constData(),
                                      O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0);
    return true;
}

// One arg() with all values, so that a % in a cashbox code is not read as a placeholder. The time
// is local.
QString describeRecord(const JournalRecord &record) {
    return QStringLiteral("%1 на сумму %2 (касса %3, %4)")
        .arg(record.paymentId, amountText(record.sum), record.cashboxCode,
             QDateTime::fromMSecsSinceEpoch(record.timeMs).toString(Qt::ISODateWithMs));
}

} // namespace clickpass
