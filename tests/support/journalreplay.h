#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The payments a journal file holds, replayed from its lines as the format
// docs/reliability.md describes, on its own and not by the plugin's reader:
// a "payment" line adds a record, "id" gives it its id, "unknown" marks it,
// "end" takes it out. Files of the earlier whole-file format are read too.
struct HeldRecord {
    QString id;
    qint64 sum = 0;
    QString cashbox;
    QString service;
    QString url;
    bool stateUnknownTold = false;
};

QList<HeldRecord> heldRecords(const QByteArray &journal);

// How many held records carry the id.
int heldRecordsOf(const QByteArray &journal, const QString &id);
