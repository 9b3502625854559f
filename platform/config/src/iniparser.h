#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace config {

// Reads INI text (UTF-8) into "Section:key" -> value. A value is everything
// after the first '=' with the surrounding blanks removed, kept otherwise as
// written. Later duplicates win; a line holding a NUL byte is skipped.
QHash<QString, QString> parseIni(const QByteArray &content);

} // namespace config
