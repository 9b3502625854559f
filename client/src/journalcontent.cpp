#include "journalcontent.h"

#include "paymentidform.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace clickpass {

namespace {

const QByteArray header = "clickpass-journal 1";
const QByteArray recordPrefix = "payment ";
const QByteArray idPrefix = "id ";

QByteArray recordLine(const JournalRecord &record) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), record.paymentId);
    object.insert(QStringLiteral("sum"), record.sum);
    object.insert(QStringLiteral("cashbox"), record.cashboxCode.left(maxJournalCashboxLength));
    object.insert(QStringLiteral("service"), record.serviceId.left(maxJournalServiceLength));
    object.insert(QStringLiteral("url"), record.serviceUrl.left(maxJournalUrlLength));
    object.insert(QStringLiteral("time"), static_cast<double>(record.timeMs));
    if (record.stateUnknownTold)
        object.insert(QStringLiteral("unknown"), true);

    return recordPrefix + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool isWholeIn(double value, double low, double high) {
    return std::trunc(value) == value && value >= low && value <= high;
}

bool readRecord(const QByteArray &json, JournalRecord &record) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue sum = object.value(QStringLiteral("sum"));
    const QJsonValue cashbox = object.value(QStringLiteral("cashbox"));
    const QJsonValue time = object.value(QStringLiteral("time"));
    if (!id.isString() || !sum.isDouble() || !cashbox.isString() || !time.isDouble())
        return false;
    if (!id.toString().isEmpty() && !isPaymentIdForm(id.toString()))
        return false;
    if (!isWholeIn(sum.toDouble(), std::numeric_limits<qint32>::min(),
                   std::numeric_limits<qint32>::max()) ||
        !isWholeIn(time.toDouble(), 0, 9.0e15))
        return false;
    record.paymentId = id.toString();
    record.sum = static_cast<qint32>(sum.toDouble());
    record.cashboxCode = cashbox.toString().left(maxJournalCashboxLength);
    record.timeMs = static_cast<qint64>(time.toDouble());
    record.stateUnknownTold = object.value(QStringLiteral("unknown")).toBool(false);
    const QJsonValue service = object.value(QStringLiteral("service"));
    const QJsonValue serviceUrl = object.value(QStringLiteral("url"));
    if ((!service.isUndefined() && !service.isString()) ||
        (!serviceUrl.isUndefined() && !serviceUrl.isString()))
        return false;
    record.serviceId = service.toString().left(maxJournalServiceLength);
    record.serviceUrl = serviceUrl.toString().left(maxJournalUrlLength);
    return true;
}

} // namespace

QByteArray encodeJournal(const JournalContent &content) {
    QByteArray out = header + '\n';
    for (const JournalRecord &record : content.records)
        out += recordLine(record) + '\n';
    const int ids = content.paymentIds.size();
    for (int i = ids > maxJournalPaymentIds ? ids - maxJournalPaymentIds : 0; i < ids; ++i)
        out += idPrefix + content.paymentIds.at(i).toLatin1() + '\n';
    return out;
}

DecodedJournal decodeJournal(const QByteArray &bytes) {
    DecodedJournal decoded;
    QList<QByteArray> lines = bytes.split('\n');
    // What follows the last line end is a line the writer never finished.
    if (!lines.takeLast().isEmpty())
        ++decoded.unreadableLines;
    if (lines.isEmpty() || lines.first() != header) {
        decoded.unreadableLines += lines.size();
        return decoded;
    }
    decoded.headerFound = true;
    JournalContent &content = decoded.content;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        JournalRecord record;
        if (line.startsWith(recordPrefix) && readRecord(line.mid(recordPrefix.size()), record)) {
            content.records.push_back(record);
        } else if (line.startsWith(idPrefix) &&
                   isPaymentIdForm(QString::fromLatin1(line.mid(idPrefix.size())))) {
            content.paymentIds.append(QString::fromLatin1(line.mid(idPrefix.size())));
        } else {
            ++decoded.unreadableLines;
        }
    }
    return decoded;
}

} // namespace clickpass
