#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

namespace reliability {

// What must never be printed by either program.
struct Secrets {
    QByteArray secretKey;
    QByteArrayList tokens;
};

// Every kind of secret found in the output, named but not repeated; empty
// when the output is clean. An "Auth" value is recognised by its shape
// (USER:40 hex digits:TIMESTAMP), whoever the user is.
QStringList secretsIn(const QByteArray &output, const Secrets &secrets);

} // namespace reliability
