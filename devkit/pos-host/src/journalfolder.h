#pragma once

#include <QString>

namespace poshost {

// The plugin's payment journal folder below a root, as the plugin will meet
// it when this user runs the host.
struct JournalFolder {
    QString path;
    // Why the plugin cannot keep its journal there; empty when it can.
    QString problem;
    // What is wrong with the journal file itself: the plugin sets such a file
    // aside and starts a new one.
    QString fileProblem;
};

JournalFolder checkJournalFolder(const QString &rootDirectory);

} // namespace poshost
