#pragma once

#include "chargedservice.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace clickpass {

// A payment whose host call had not returned when the record was written.
struct JournalRecord {
    // Names the record in the lines of its later steps; unique in a file.
    qint64 number = 0;
    QString paymentId; // empty while the payment request has no answer
    qint32 sum = 0;
    QString cashboxCode;
    qint64 timeMs = 0; // when the payment request left, milliseconds since the epoch
    // The host was answered that the payment's state is unknown.
    bool stateUnknownTold = false;
    // Where it was charged (settings::chargedServiceUrl); empty in a record
    // of a journal that did not name it.
    QString serviceId;
    QString serviceUrl;
};

// What the journal file holds, replayed: the records still held and the ids
// the service handed out, per service id, oldest first.
struct JournalContent {
    std::vector<JournalRecord> records;
    // The ids of a file that did not name their service are under "".
    QMap<QString, QStringList> paymentIds;
    qint64 lastNumber = 0;
};

// Bounds of what is written, so that the file stays small: the most recent
// ids of each service are the ones kept; a payment that would need a record
// beyond the bound is refused rather than a record dropped.
constexpr int maxJournalRecords = 64;
constexpr int maxJournalPaymentIds = 4096;
constexpr int maxJournalCashboxLength = 64;
constexpr int maxJournalServiceLength = settings::kChargedServiceIdLength;
constexpr int maxJournalUrlLength = settings::kChargedServiceUrlLength;
// Ids kept of services the settings no longer name, all of them together.
constexpr int maxJournalOtherServiceIds = 4096;
// The steps are appended; past this size the file is written anew with what
// it holds (at most about 200 KiB).
constexpr qint64 journalCompactionSize = 256 * 1024;
// Far above the largest file written; a larger one is not read past this.
constexpr qint64 maxJournalFileSize = 512 * 1024;

// The file written anew: the header, one "ids" line per service, one
// "payment" line per record.
QByteArray encodeJournal(const JournalContent &content);

// The line of one step, with its end.
QByteArray beginLine(const JournalRecord &record);
QByteArray idLine(qint64 number, const QString &paymentId);
QByteArray unknownLine(qint64 number);
QByteArray endLine(qint64 number);

struct DecodedJournal {
    JournalContent content;
    bool headerFound = false;
    // Written by an earlier version, as a whole file each step.
    bool earlierFormat = false;
    // Lines that could not be read (a torn line, text that is no record, an
    // id of another form, a step of no record); what they held is not
    // trusted.
    int unreadableLines = 0;
};

// Reads every whole line that can be trusted; a last line without its end
// is torn and not read.
DecodedJournal decodeJournal(const QByteArray &bytes);

} // namespace clickpass
