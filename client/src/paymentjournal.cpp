#include "paymentjournal.h"

#include "amounttext.h"
#include "durablefile.h"
#include "recentpaymentids.h"

#include "log4qt/logger.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clickpass {

namespace {

QString lockName() {
    return QStringLiteral("journal.lock");
}
QString setAsideName() {
    return QStringLiteral("journal.bad");
}

bool isPrivateToOwner(mode_t mode) {
    return (mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Why the folder cannot hold the journal, or a null text when it can. A
// missing folder is made, private, where the host's user may.
QString folderProblem(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 && errno == ENOENT)
        ::mkdir(path.constData(), 0700);
    if (::lstat(path.constData(), &status) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("папка является символической ссылкой");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("это не папка");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("папка принадлежит другому пользователю");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("в папку могут писать другие пользователи");
    return QString();
}

// A lock of the whole process on the folder's journal: -1 when another
// process holds it or it cannot be taken.
int takeLock(const QString &folder, QString &problem) {
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + lockName());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? QStringLiteral("журнал занят другим процессом")
                                       : QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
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

struct ReadFile {
    QByteArray bytes;
    QString problem;     // why what was read is not trusted whole
    bool trusted = true; // false: nothing of it is read
};

ReadFile readJournalFile(const QByteArray &path) {
    ReadFile read;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return read;
        read.trusted = false;
        read.problem = errno == ELOOP ? QStringLiteral("файл является символической ссылкой")
                                      : QString::fromLocal8Bit(std::strerror(errno));
        return read;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        read.trusted = false;
        read.problem = QStringLiteral("это не обычный файл");
    } else if (status.st_uid != ::geteuid()) {
        read.trusted = false;
        read.problem = QStringLiteral("файл принадлежит другому пользователю");
    } else {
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
            if (got <= 0)
                break;
            total += got;
        }
        read.bytes.truncate(static_cast<int>(total));
    }
    ::close(fd);
    return read;
}

} // namespace

PaymentJournal::PaymentJournal(Log4Qt::Logger *logger)
    : logger(logger)
    , clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

PaymentJournal::~PaymentJournal() {
    if (lockFd >= 0)
        ::close(lockFd);
}

bool PaymentJournal::open(const QString &journalFolder, RecentPaymentIds &recentIds,
                          const Service &settingsService) {
    if (isOpen())
        return journalFolder == folder;
    QString problem = folderProblem(journalFolder);
    if (problem.isNull())
        lockFd = takeLock(journalFolder, problem);
    if (lockFd < 0) {
        if (firstWarningFor(journalFolder))
            logger->warn(QStringLiteral("Журнал платежей в папке %1 не используется: %2. Оплата "
                                        "проводится без него: платёж, прерванный сбоем, не "
                                        "отменяется, повтор номера после перезапуска не виден")
                             .arg(journalFolder, problem));
        return false;
    }
    folder = journalFolder;
    ids = &recentIds;
    service = {settingsService.id.left(maxJournalServiceLength),
               settingsService.url.left(maxJournalUrlLength)};
    const bool setAside = readFile(folder + QLatin1Char('/') + fileName());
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
    for (const QString &id : content.paymentIds)
        ids->remember(id);
    if (setAside)
        save();
    reportUnanswered();
    reportChargedElsewhere();
    return true;
}

// Reversed elsewhere, such a payment could undo another till's sale there, or
// be refused and dropped while its own service keeps the charge.
void PaymentJournal::reportChargedElsewhere() {
    for (const JournalRecord &record : content.records) {
        if (isChargedHere(record))
            continue;
        logger->error(QStringLiteral("Платёж %1 проведён в сервисе %2 (%3), а настройки называют "
                                     "другой: отмена не отправляется. Отмените платёж в том "
                                     "сервисе вручную")
                          .arg(describeRecord(record), record.serviceId, record.serviceUrl));
    }
}

// True when the file had to be set aside and written anew.
bool PaymentJournal::readFile(const QString &path) {
    const QByteArray encodedPath = QFile::encodeName(path);
    const ReadFile read = readJournalFile(encodedPath);
    QString problem = read.problem;
    if (read.trusted && !read.bytes.isEmpty()) {
        const DecodedJournal decoded = decodeJournal(read.bytes);
        content = decoded.content;
        if (!decoded.headerFound)
            problem = QStringLiteral("файл не прочитан");
        else if (decoded.unreadableLines > 0 && problem.isNull())
            problem = QStringLiteral("файл повреждён, не прочитано строк: %1")
                          .arg(decoded.unreadableLines);
    }
    if (problem.isNull())
        return false;
    const QString setAside = folder + QLatin1Char('/') + setAsideName();
    fileSystemCalls().rename(encodedPath.constData(), QFile::encodeName(setAside).constData());
    logger->error(QStringLiteral("Журнал платежей %1 не принят как есть: %2. Прочитанное "
                                 "сохранено (записей: %3, номеров: %4), прежний файл отложен "
                                 "как %5")
                      .arg(path, problem, QString::number(content.records.size()),
                           QString::number(content.paymentIds.size()), setAside));
    return true;
}

// A payment request without an answer leaves no id to reverse; the shop
// reconciles it by sum, cashbox and time.
void PaymentJournal::reportUnanswered() {
    auto &records = content.records;
    const auto unanswered = [](const JournalRecord &record) { return record.paymentId.isEmpty(); };
    const auto first = std::stable_partition(
        records.begin(), records.end(), [&](const JournalRecord &r) { return !unanswered(r); });
    if (first == records.end())
        return;
    for (auto it = first; it != records.end(); ++it)
        logger->error(
            QStringLiteral("Запрос оплаты на сумму %1 (касса %2, %3) остался без ответа "
                           "сервера: номер платежа неизвестен, ничего не отменяется. "
                           "Сверьте операции за это время")
                .arg(amountText(it->sum), it->cashboxCode,
                     QDateTime::fromMSecsSinceEpoch(it->timeMs).toString(Qt::ISODateWithMs)));
    records.erase(first, records.end());
    save();
}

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
    content.records.push_back(record);
    if (!save()) {
        content.records.pop_back();
        return Begun::NotWritten;
    }
    paymentBegun = true;
    return Begun::Recorded;
}

bool PaymentJournal::attachPaymentId(const QString &paymentId) {
    if (!isOpen())
        return true;
    if (paymentBegun)
        content.records.back().paymentId = paymentId;
    return save();
}

bool PaymentJournal::endPayment() {
    if (!isOpen() || !paymentBegun)
        return true;
    const JournalRecord record = content.records.back();
    content.records.pop_back();
    if (!save()) {
        content.records.push_back(record);
        return false;
    }
    paymentBegun = false;
    return true;
}

void PaymentJournal::dropPayment() {
    if (!isOpen() || !paymentBegun)
        return;
    content.records.pop_back();
    paymentBegun = false;
    save();
}

void PaymentJournal::keepPayment() {
    if (!isOpen() || !paymentBegun)
        return;
    content.records.back().stateUnknownTold = true;
    paymentBegun = false;
    save();
}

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

bool PaymentJournal::holds(const QString &paymentId) const {
    return !paymentId.isEmpty() &&
           std::any_of(content.records.begin(), content.records.end(), [&](const JournalRecord &r) {
               return r.paymentId == paymentId && isChargedHere(r);
           });
}

bool PaymentJournal::isChargedHere(const JournalRecord &record) const {
    return record.serviceId == service.id && record.serviceUrl == service.url;
}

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
    save();
    return settled;
}

qint64 PaymentJournal::reversalUnsettled(std::size_t index) {
    leftReversalWaitMs = leftReversalWaitMs == 0
                             ? leftReversalFirstWaitMs
                             : std::min(leftReversalWaitMs * 2, leftReversalLongestWaitMs);
    leftReversalNotBeforeMs = clock() + leftReversalWaitMs;
    const std::size_t held = content.records.size() - (paymentBegun ? 1 : 0);
    if (index + 1 < held) {
        auto &records = content.records;
        std::rotate(records.begin() + static_cast<std::ptrdiff_t>(index),
                    records.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                    records.begin() + static_cast<std::ptrdiff_t>(held));
        save();
    }
    return leftReversalWaitMs;
}

void PaymentJournal::reversalSettled() {
    leftReversalWaitMs = 0;
    leftReversalNotBeforeMs = 0;
}

bool PaymentJournal::save() {
    if (ids)
        content.paymentIds = ids->inOrder();
    const int error = replaceFileDurably(folder, fileName(), encodeJournal(content));
    if (error != 0)
        logger->error(QStringLiteral("Журнал платежей %1 не записан: %2 (errno %3)")
                          .arg(folder + QLatin1Char('/') + fileName(),
                               QString::fromLocal8Bit(std::strerror(error)),
                               QString::number(error)));
    return error == 0;
}

QString describeRecord(const JournalRecord &record) {
    return QStringLiteral("%1 на сумму %2 (касса %3, %4)")
        .arg(record.paymentId, amountText(record.sum), record.cashboxCode,
             QDateTime::fromMSecsSinceEpoch(record.timeMs).toString(Qt::ISODateWithMs));
}

} // namespace clickpass
