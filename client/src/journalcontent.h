#pragma once

#include "chargedservice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace clickpass {

// A payment whose host call had not returned when the record was written.
struct JournalRecord {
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

// What the journal file holds: one header line, then one line per record
// ("payment " and a JSON object) and one per remembered id ("id " and the
// id), oldest first.
struct JournalContent {
    std::vector<JournalRecord> records;
    QStringList paymentIds;
};

// Bounds of what is written, so that the file stays small: the most recent
// ids are the ones kept; a payment that would need a record beyond the bound
// is refused rather than a record dropped.
constexpr int maxJournalRecords = 64;
constexpr int maxJournalPaymentIds = 4096;
constexpr int maxJournalCashboxLength = 64;
constexpr int maxJournalServiceLength = settings::kChargedServiceIdLength;
constexpr int maxJournalUrlLength = settings::kChargedServiceUrlLength;
// Far above the largest file written (about 150 KiB); a larger one is not read
// past this.
constexpr qint64 maxJournalFileSize = 256 * 1024;

QByteArray encodeJournal(const JournalContent &content);

struct DecodedJournal {
    JournalContent content;
    bool headerFound = false;
    // Lines that could not be read (a torn line, text that is no record, an
    // id of another form); what they held is not trusted.
    int unreadableLines = 0;
};

// Reads every whole line that can be trusted; a last line without its end
// is torn and not read.
DecodedJournal decodeJournal(const QByteArray &bytes);

} // namespace clickpass
