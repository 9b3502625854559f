#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace config {

// Not QSettings: its INI format reads values as syntax (a comma makes a list, a
// ';' ends the value, backslashes and quotes are escapes, a leading '@' names a
// type), so a secret key or an id written as issued would not come back as
// written. It also keeps a NUL inside a value, where here it spoils the line.
//
// Reads INI text (UTF-8) into "Section:key" -> value. A value is everything
// after the first '=' with the surrounding blanks removed, kept otherwise as
// written. Later duplicates win; a line holding a NUL byte is skipped.
QHash<QString, QString> parseIni(const QByteArray &content);

} // namespace config
