/*
 * Turns the payment journal's bytes into a JournalContent and back. After its header, a file of
 * the current format holds lines of a keyword, a space and a compact JSON object. decodeJournal()
 * replays them in file order, so a step counts only after the "payment" line that opened its
 * record. encodeJournal() writes the outcome of such a replay as a new file, which the same replay
 * reads back. Below a known header, a line that cannot be read is counted and passed over, and
 * reading goes on with the next.
 */
#include "journalcontent.h"

#include "paymentidform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace clickpass {

namespace {

// Compared as a whole line, so the digit decides which of the two readings decodeJournal() uses. A
// layout that replay() cannot read needs a header of its own.
const QByteArray header = "clickpass-journal 2";
const QByteArray earlierHeader = "clickpass-journal 1";
// A record: its first step, or the whole of it in a file written anew.
const QByteArray recordKeyword = "payment";
// These words stand in files on disk: after renaming one, lines already written with it can no
// longer be read.
const QByteArray idKeyword = "id";
const QByteArray unknownKeyword = "unknown";
const QByteArray endKeyword = "end";
const QByteArray idsKeyword = "ids";

// endLine(7) gives end {"n":7} and a line end. JSON escapes a line break inside a string, so no
// text in a record can split its line.
QByteArray line(const QByteArray &keyword, const QJsonObject &object) {
    return keyword + ' ' + QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A first step leaves out an id that is not known yet, while a whole record writes it even when
// empty; isIdOrEmpty() accepts both. Texts are cut to their bounds, a cashbox code to 64
// characters.
QJsonObject recordObject(const JournalRecord &record, bool whole) {
    QJsonObject object;
    object.insert(QStringLiteral("n"), static_cast<double>(record.number));
    if (whole || !record.paymentId.isEmpty())
        object.insert(QStringLiteral("id"), record.paymentId);
    object.insert(QStringLiteral("sum"), record.sum);
    object.insert(QStringLiteral("cashbox"), record.cashboxCode.left(maxJournalCashboxLength));
    object.insert(QStringLiteral("time"), static_cast<double>(record.timeMs));
    object.insert(QStringLiteral("service"), record.serviceId.left(maxJournalServiceLength));
    object.insert(QStringLiteral("url"), record.serviceUrl.left(maxJournalUrlLength));
    if (record.stateUnknownTold)
        object.insert(QStringLiteral("unknown"), true);
    return object;
}

// Both bounds are inclusive: with 1 as the low one, 1 and 12 pass, 0 and 12.5 do not. A missing
// key is no double and fails too. The bounds keep the callers' casts to integers in range and
// exact; the largest used, 9.0e15, lies below 2^53, about 9.007e15.
bool isWholeIn(const QJsonValue &value, double low, double high) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::trunc(number) == number && number >= low && number <= high;
}

// Record numbers and times stay far inside what a double holds whole.
constexpr double largestNumber = 9.0e15;

bool isIdOrEmpty(const QJsonValue &id) {
    return id.isUndefined() ||
           (id.isString() && (id.toString().isEmpty() || isPaymentIdForm(id.toString())));
}

bool isTextOrAbsent(const QJsonValue &value) {
    return value.isUndefined() || value.isString();
}

// Checks the object before filling the record, so a refused one leaves the record untouched. When
// numbered is false, "n" is not checked and the number is set to 0 for the caller to replace.
bool readRecord(const QJsonObject &object, JournalRecord &record, bool numbered) {
    const QJsonValue number = object.value(QStringLiteral("n"));
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue sum = object.value(QStringLiteral("sum"));
    const QJsonValue cashbox = object.value(QStringLiteral("cashbox"));
    const QJsonValue time = object.value(QStringLiteral("time"));
    const QJsonValue service = object.value(QStringLiteral("service"));
    const QJsonValue serviceUrl = object.value(QStringLiteral("url"));
    if ((numbered && !isWholeIn(number, 1, largestNumber)) || !isIdOrEmpty(id) ||
        !cashbox.isString() || !isTextOrAbsent(service) || !isTextOrAbsent(serviceUrl) ||
        !isWholeIn(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()) ||
        !isWholeIn(time, 0, largestNumber))
        return false;
    record.number = numbered ? static_cast<qint64>(number.toDouble()) : 0;
    record.paymentId = id.toString();
    record.sum = static_cast<qint32>(sum.toDouble());
    record.cashboxCode = cashbox.toString().left(maxJournalCashboxLength);
    record.timeMs = static_cast<qint64>(time.toDouble());
    // An absent key reads as false, which matches recordObject(): it writes the key only when the
    // flag is set.
    record.stateUnknownTold = object.value(QStringLiteral("unknown")).toBool(false);
    record.serviceId = service.toString().left(maxJournalServiceLength);
    record.serviceUrl = serviceUrl.toString().left(maxJournalUrlLength);
    return true;
}

bool parseObject(const QByteArray &json, QJsonObject &object) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

// A repeated id keeps its first place, so the list is in order of first sight. encodeJournal()
// relies on that order when it drops ids from the front.
void appendId(QStringList &ids, const QString &id) {
    if (!ids.contains(id))
        ids.append(id);
}

// The replay of one line of the current format; false when it cannot be read.
bool replay(JournalContent &content, const QByteArray &keyword, const QJsonObject &object) {
    auto &records = content.records;
    if (keyword == idsKeyword) {
        const QJsonValue service = object.value(QStringLiteral("service"));
        const QJsonValue ids = object.value(QStringLiteral("ids"));
        if (!service.isString() || !ids.isArray())
            return false;
        QStringList &kept = content.paymentIds[service.toString()];
        for (const QJsonValue &id : ids.toArray()) {
            if (!id.isString() || !isPaymentIdForm(id.toString()))
                return false;
            appendId(kept, id.toString());
        }
        return true;
    }
    if (keyword == recordKeyword) {
        JournalRecord record;
        if (!readRecord(object, record, true))
            return false;
        // Later steps find their record by its number, so two held records must not share one.
        if (std::any_of(records.begin(), records.end(),
                        [&](const JournalRecord &r) { return r.number == record.number; }))
            return false;
        // The number of an ended record still counts: after payments 1 and 2 and the end of 2,
        // lastNumber is 2.
        content.lastNumber = std::max(content.lastNumber, record.number);
        records.push_back(record);
        return true;
    }
    const QJsonValue number = object.value(QStringLiteral("n"));
    if (!isWholeIn(number, 1, largestNumber))
        return false;
    const auto found = std::find_if(records.begin(), records.end(), [&](const JournalRecord &r) {
        return r.number == static_cast<qint64>(number.toDouble());
    });
    // A step is refused when its record is not held, either because the "payment" line could not
    // be read or because the record has already ended.
    if (found == records.end())
        return false;
    if (keyword == idKeyword) {
        const QJsonValue id = object.value(QStringLiteral("id"));
        if (!id.isString() || !isPaymentIdForm(id.toString()))
            return false;
        found->paymentId = id.toString();
        // The id outlives its record: a later "end" erases the record but leaves the id listed
        // under its service.
        appendId(content.paymentIds[found->serviceId], id.toString());
        return true;
    }
    if (keyword == unknownKeyword) {
        found->stateUnknownTold = true;
        return true;
    }
    if (keyword == endKeyword) {
        records.erase(found);
        return true;
    }
    return false;
}

// The whole-file format of the earlier version: "payment " and a record,
// "id " and an id.
void decodeEarlier(const QList<QByteArray> &lines, DecodedJournal &decoded) {
    JournalContent &content = decoded.content;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &text = lines.at(i);
        JournalRecord record;
        QJsonObject object;
        if (text.startsWith("payment ") && parseObject(text.mid(8), object) &&
            readRecord(object, record, false)) {
            // Lines of the earlier format are read without a number, so the records get 1, 2, 3
            // and so on in file order.
            record.number = ++content.lastNumber;
            content.records.push_back(record);
        } else if (text.startsWith("id ") && isPaymentIdForm(QString::fromLatin1(text.mid(3)))) {
            appendId(content.paymentIds[QString()], QString::fromLatin1(text.mid(3)));
        } else {
            ++decoded.unreadableLines;
        }
    }
}

} // namespace

// lastNumber is not written. Decoding the new file gives the highest number among the records it
// holds, or 0 when it holds none, which is enough for numbers to be unique within that file.
QByteArray encodeJournal(const JournalContent &content) {
    QByteArray out = header + '\n';
    for (auto it = content.paymentIds.begin(); it != content.paymentIds.end(); ++it) {
        const QStringList &ids = it.value();
        QJsonArray kept;
        // Starts past the oldest ids when there are too many: with 5000 ids and the bound of 4096,
        // the loop runs from 904 to 4999.
        for (int i = std::max(0, ids.size() - maxJournalPaymentIds); i < ids.size(); ++i)
            kept.append(ids.at(i));
        if (!kept.isEmpty())
            out += line(idsKeyword, QJsonObject{{QStringLiteral("service"), it.key()},
                                                {QStringLiteral("ids"), kept}});
    }
    for (const JournalRecord &record : content.records)
        out += line(recordKeyword, recordObject(record, true));
    return out;
}

QByteArray beginLine(const JournalRecord &record) {
    return line(recordKeyword, recordObject(record, false));
}

QByteArray idLine(qint64 number, const QString &paymentId) {
    return line(idKeyword, QJsonObject{{QStringLiteral("n"), static_cast<double>(number)},
                                       {QStringLiteral("id"), paymentId}});
}

QByteArray unknownLine(qint64 number) {
    return line(unknownKeyword, QJsonObject{{QStringLiteral("n"), static_cast<double>(number)}});
}

QByteArray endLine(qint64 number) {
    return line(endKeyword, QJsonObject{{QStringLiteral("n"), static_cast<double>(number)}});
}

DecodedJournal decodeJournal(const QByteArray &bytes) {
    DecodedJournal decoded;
    // Bytes that end with a line end split into a last piece that is empty, so nothing is counted
    // as torn. An empty file leaves no lines at all and comes back with headerFound false and no
    // unreadable lines.
    QList<QByteArray> lines = bytes.split('\n');
    // What follows the last line end is a line the writer never finished.
    if (!lines.takeLast().isEmpty())
        ++decoded.unreadableLines;
    if (lines.isEmpty() || (lines.first() != header && lines.first() != earlierHeader)) {
        // Without a known header nothing is replayed, and the first line is counted along with the
        // rest.
        decoded.unreadableLines += lines.size();
        return decoded;
    }
    decoded.headerFound = true;
    if (lines.first() == earlierHeader) {
        decoded.earlierFormat = true;
        decodeEarlier(lines, decoded);
        return decoded;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &text = lines.at(i);
        const int space = text.indexOf(' ');
        QJsonObject object;
        // For end {"n":3} the space is at 3, so the keyword is "end" and the JSON starts at 4. A
        // line with no space gives -1 and one that begins with a space gives 0; both are counted
        // as unreadable, and so is an empty line.
        if (space <= 0 || !parseObject(text.mid(space + 1), object) ||
            !replay(decoded.content, text.left(space), object))
            ++decoded.unreadableLines;
    }
    return decoded;
}

} // namespace clickpass
