#pragma once

#include <QByteArray>
#include <QString>

namespace clickpass {

// Replaces folder/name with content so that a power cut leaves either the old
// file or the new one, whole: written to a temporary file beside it, synced,
// renamed over it, and the folder synced. The file is private to its owner.
// False when any step failed; the old file then stays as it was.
bool replaceFileDurably(const QString &folder, const QString &name, const QByteArray &content);

} // namespace clickpass
