/*
 * Replays the journal line by line into a map keyed by record number and returns the records still
 * in it at the end. A line is a keyword, a space and a JSON object; counting by id goes through
 * the same replay.
 */
#include "journalreplay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

QList<HeldRecord> heldRecords(const QByteArray &journal) {
    QMap<qint64, HeldRecord> held;
    qint64 unnumbered = 0;
    for (const QByteArray &line : journal.split('\n')) {
        const int space = line.indexOf(' ');
        const QByteArray keyword = line.left(space);
        const QJsonObject object = QJsonDocument::fromJson(line.mid(space + 1)).object();
        // The earlier format numbers nothing: its records come in file order.
        const qint64 number =
            object.contains("n") ? qint64(object.value("n").toDouble()) : --unnumbered;
        if (keyword == "payment") {
            held.insert(number,
                        {object.value("id").toString(), qint64(object.value("sum").toDouble()),
                         object.value("cashbox").toString(), object.value("service").toString(),
                         object.value("url").toString(), object.value("unknown").toBool()});
        } else if (keyword == "id" && held.contains(number)) {
            // Without the contains() check, operator[] would add an empty record for a number that
            // was never opened or has already ended.
            held[number].id = object.value("id").toString();
        } else if (keyword == "unknown" && held.contains(number)) {
            held[number].stateUnknownTold = true;
        } else if (keyword == "end") {
            held.remove(number);
        }
    }
    // Ascending by number, whatever the order of the lines: n 3 comes before n 7.
    return held.values();
}

int heldRecordsOf(const QByteArray &journal, const QString &id) {
    int found = 0;
    for (const HeldRecord &record : heldRecords(journal))
        found += record.id == id ? 1 : 0;
    return found;
}
