#pragma once

#include <QString>

namespace clickpass {

// The "Auth" header for a request signed at `timestamp` (whole seconds since
// the Unix epoch): merchant id, the SHA-1 of the timestamp text followed by
// the key as Latin-1, and the timestamp text, joined by colons.
QString authValueAt(const QString &merchantUserId, const QString &secretKey, quint64 timestamp);

} // namespace clickpass
