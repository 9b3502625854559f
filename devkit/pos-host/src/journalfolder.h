#pragma once

#include <QList>
#include <QString>

namespace poshost {

// A payment the journal holds: its host was never answered, or was told its
// state is unknown.
struct HeldPayment {
    QString id;
    qint64 sum = 0;
    QString cashbox;
    // Where it was charged; both empty in a record that did not name it.
    QString serviceId;
    QString url;
};

// The plugin's payment journal folder below a root, as the plugin will meet
// it when this user runs the host.
struct JournalFolder {
    QString path;
    // Why the plugin cannot keep its journal there; empty when it can.
    QString problem;
    // What is wrong with the journal file itself: the plugin sets such a file
    // aside and starts a new one.
    QString fileProblem;
    // Read from a journal file the plugin would trust.
    QList<HeldPayment> held;
    // Files the plugin set aside (journal.bad.1 to .4); with all four it
    // stops using the journal.
    int setAsideFiles = 0;
};

JournalFolder checkJournalFolder(const QString &rootDirectory);

} // namespace poshost
