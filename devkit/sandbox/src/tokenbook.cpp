/*
 * Makes tokens from a seeded generator and refuses a second use of one by finding its SHA-256
 * digest in a set.
 */
#include "tokenbook.h"

#include <QCryptographicHash>

namespace sandbox {

TokenBook::TokenBook()
    : random(std::random_device{}()) {}

QString TokenBook::issue() {
    QByteArray raw;
    // Two draws of 8 bytes give 16 bytes, so a token has 32 hex digits.
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t part = random();
        raw.append(reinterpret_cast<const char *>(&part), sizeof part);
    }
    return QString::fromLatin1(raw.toHex());
}

bool TokenBook::use(const QString &token) {
    return usedDigests.insert(digestOf(token).toStdString()).second;
}

void TokenBook::clear() {
    usedDigests.clear();
}

QByteArray TokenBook::digestOf(const QString &token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace sandbox
