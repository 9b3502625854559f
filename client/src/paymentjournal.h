#pragma once

#include "journalcontent.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

class RecentPaymentIds;

// The plugin's store on the till's disk: the payments whose host call has not
// returned yet, and the ids the service handed out. A record left at start-up
// belongs to a payment whose host was never answered. Held by one process at
// a time; every change is on disk before the call goes on. Without a usable
// folder every operation does nothing and the till sells as without it.
class PaymentJournal {
public:
    static QString fileName() { return QStringLiteral("journal"); }

    explicit PaymentJournal(Log4Qt::Logger *logger);
    PaymentJournal(const PaymentJournal &) = delete;
    PaymentJournal &operator=(const PaymentJournal &) = delete;
    ~PaymentJournal();

    // Takes the journal of the folder for this process and reads it: the ids
    // into `ids`, which the journal keeps on disk from then on. False when it
    // cannot be used; the reason is logged once per folder and process.
    bool open(const QString &folder, RecentPaymentIds &ids);
    bool isOpen() const { return lockFd >= 0; }

    const std::vector<JournalRecord> &records() const { return content.records; }

    // Before the payment request leaves.
    void beginPayment(qint32 sum, const QString &cashboxCode);
    // The id of the payment begun, with the ids remembered so far.
    void attachPaymentId(const QString &paymentId);
    // The payment begun is answered; its record goes.
    void endPayment();
    // The payment begun ended with its state unknown; its record stays for a
    // later reversal.
    void keepPayment() { paymentBegun = false; }
    // Every record of the id goes (the payment is settled).
    void forgetPayment(const QString &paymentId);
    // The record is tried again after the others.
    void postpone(std::size_t index);

private:
    void reportUnanswered();
    bool readFile(const QString &path);
    void save();

    Log4Qt::Logger *logger;
    QString folder;
    int lockFd = -1;
    JournalContent content;
    RecentPaymentIds *ids = nullptr;
    bool paymentBegun = false;
};

} // namespace clickpass
