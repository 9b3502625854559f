#pragma once

#include "journalfolder.h"
#include "settingsfile.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace poshost {

struct CheckedSetting {
    QString key;
    // What the plugin will use. For the secret key only its length: the
    // key itself is never kept.
    QJsonValue value;
    bool secret = false;
    bool fromFile = false;
};

struct SettingsWarning {
    QString kind; // for scripts: "unknownKey", "defaultUsed", ...
    QString text;
};

struct SettingsCheck {
    SettingsFile file;
    QList<CheckedSetting> settings; // the seven keys, in the order the plugin reads them
    QList<SettingsWarning> warnings;
    JournalFolder journal;
};

// The seven settings as the plugin will read them from the file, and what a
// person most likely got wrong in it.
SettingsCheck checkSettings(const SettingsFile &file);

// The journal's folder into the check, with a warning when the plugin would
// run without it or set its file aside.
void addJournalCheck(SettingsCheck &check, const JournalFolder &journal);

} // namespace poshost
