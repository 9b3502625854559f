#pragma once

#include "journalcontent.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

class RecentPaymentIds;

// The plugin's store on the till's disk: the payments whose host call has not
// returned yet or whose host was told their state is unknown, and the ids the
// service handed out. A record left at start-up belongs to a payment whose
// host was never answered, or was answered "state unknown". Held by one
// process at a time; every change is on disk before the call goes on. Without
// a usable folder every operation does nothing and the till sells as without
// it.
class PaymentJournal {
public:
    static QString fileName() { return QStringLiteral("journal"); }

    explicit PaymentJournal(Log4Qt::Logger *logger);
    PaymentJournal(const PaymentJournal &) = delete;
    PaymentJournal &operator=(const PaymentJournal &) = delete;
    ~PaymentJournal();

    // Where the settings send the requests now (settings::chargedServiceUrl).
    struct Service {
        QString id;
        QString url;
    };

    // Takes the journal of the folder for this process and reads it: the ids
    // into `ids`, which the journal keeps on disk from then on. Payments are
    // recorded as charged at `service`, and only the records charged there
    // are reversed. False when it cannot be used; the reason is logged once
    // per folder and process.
    bool open(const QString &folder, RecentPaymentIds &ids, const Service &service);
    bool isOpen() const { return folderFd >= 0; }

    const std::vector<JournalRecord> &records() const { return content.records; }

    enum class Begun {
        Recorded,
        // Without a journal the payment goes on as it would with none.
        WithoutJournal,
        // maxJournalRecords are held: nothing more can be guarded.
        Full,
        // The record is not on disk; the payment must not go ahead.
        NotWritten,
    };
    // Before the payment request leaves.
    Begun beginPayment(qint32 sum, const QString &cashboxCode);
    // The id of the payment begun, with the ids remembered so far. False when
    // it is not on disk.
    bool attachPaymentId(const QString &paymentId);
    // The payment begun is answered; its record goes. False when the record
    // could not be cleared on disk: it is then kept, and the payment is still
    // the one begun.
    bool endPayment();
    // The payment begun is answered with a failure; its record goes from
    // here, and from the disk as soon as a save succeeds.
    void dropPayment();
    // The host is told that the state of the payment begun is unknown; its
    // record stays for a later reversal.
    void keepPayment();

    // The record a left reversal should try now, or -1: none held apart from
    // `except`, or an unsettled reversal is still waiting out its backoff.
    int nextLeftPayment(const QString &except) const;
    // A record of the id, charged at the service of the settings.
    bool holds(const QString &paymentId) const;
    bool isChargedHere(const JournalRecord &record) const;
    // Every record of the id goes (its payment is settled); the ones that
    // went, for the shop's log.
    std::vector<JournalRecord> settle(const QString &paymentId);
    // A left reversal without a settled answer: the record is tried again
    // after the others, and no left reversal is sent before the wait, which
    // doubles from leftReversalFirstWaitMs to leftReversalLongestWaitMs; the
    // wait in milliseconds.
    qint64 reversalUnsettled(std::size_t index);
    // A left reversal settled: the next one may go at once.
    void reversalSettled();
    qint64 now() const { return clock(); }
    void setClock(std::function<qint64()> wallClockMs) { clock = std::move(wallClockMs); }

private:
    struct Read {
        enum Outcome { AsItIs, EarlierFormat, SetAside } outcome = AsItIs;
        QString problem;
        // Nothing of the file was trusted (a link, another user's file...).
        bool nothingRead = false;
    };
    // The records without an id go, each named for the shop; their numbers.
    std::vector<qint64> reportUnanswered();
    void reportChargedElsewhere();
    Read readFile();
    // False when the journal cannot be used: no set-aside name is free.
    bool setAside(const Read &read);
    QString filePath(const QString &name) const;
    // The file written anew with what the journal holds, the old one kept
    // under the name given, if any.
    bool compact(const QString &keepOldAs = QString());
    // One step on disk: appended, or within a file written anew when the
    // file is large or an earlier append may have left part of a line.
    bool writeStep(const QByteArray &line);
    void closeFile();
    // The folder is let go; the till goes on as without a journal.
    void stopUsing();

    Log4Qt::Logger *logger;
    QString folder;
    int folderFd = -1;
    int lockFd = -1;
    // The journal file, open for appending, and its size.
    int fileFd = -1;
    qint64 fileSize = 0;
    // The name the file read at the start is to be kept under, until the new
    // file is written.
    QString pendingSetAside;
    JournalContent content;
    RecentPaymentIds *ids = nullptr;
    Service service;
    // The ids of the services the settings do not name, as read.
    QMap<QString, QStringList> otherServiceIds;
    bool paymentBegun = false;
    std::function<qint64()> clock;
    qint64 leftReversalNotBeforeMs = 0;
    qint64 leftReversalWaitMs = 0;
};

// Files set aside are kept as journal.bad.1 to journal.bad.N, never replaced.
constexpr int maxJournalSetAsideFiles = 4;

constexpr qint64 leftReversalFirstWaitMs = 30 * 1000;
constexpr qint64 leftReversalLongestWaitMs = 10 * 60 * 1000;

// "ID на сумму SUM (касса CODE, TIME)", as the shop's log names a record.
QString describeRecord(const JournalRecord &record);

} // namespace clickpass
