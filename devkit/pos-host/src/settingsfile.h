#pragma once

#include <QHash>
#include <QString>

namespace poshost {

// The plugin's settings file as the settings store finds it below a root.
struct SettingsFile {
    QString path;
    // Why the path cannot be followed to a file (a loop of symbolic links, a
    // folder this user cannot search); empty when it can, or nothing is there.
    QString lookupError;
    bool exists = false; // the name is there, even as a link that leads nowhere
    bool regularFile = false;
    bool readable = false;          // this user can open it for reading
    bool tooLarge = false;          // over the store's bound: the store reads it as absent
    int mode = 0;                   // permission bits; 0 when it does not exist
    QHash<QString, QString> values; // "Section:key" -> value, parsed as the store parses
};

// Looks at the file and reads it as the store does: only a regular file within
// the store's bound; a pipe or a device is never opened, so nothing can hold
// the check up.
SettingsFile readSettingsFile(const QString &rootDirectory);

} // namespace poshost
