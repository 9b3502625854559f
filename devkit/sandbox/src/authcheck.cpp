/*
 * Decides whether an Auth header value lets a request in. checkAuth splits the value from the
 * right, then tests its form, the user, the digest and last the age of the timestamp; the first
 * test that fails names the refusal. A wrong digest with an old timestamp is therefore reported as
 * WrongDigest.
 */
#include "authcheck.h"

#include "digits.h"

#include <QCryptographicHash>

namespace sandbox {

namespace {

bool isLowerHex(const QByteArray &text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Compares without stopping at the first difference, so timing tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

std::optional<Refusal> checkAuth(const std::string *header, const AuthSettings &settings,
                                 std::int64_t nowSeconds) {
    if (header == nullptr || header->empty())
        return Refusal::MissingAuth;
    const QByteArray value = QByteArray::fromStdString(*header);
    // The user id is everything before the last two colons.
    const int timestampColon = value.lastIndexOf(':');
    // With the only colon at 0, the next search would start at -1, which lastIndexOf() takes as
    // the end of the text, and find that same colon again.
    const int digestColon = timestampColon > 0 ? value.lastIndexOf(':', timestampColon - 1) : -1;
    if (digestColon < 0)
        return Refusal::MalformedAuth;
    const QByteArray user = value.left(digestColon);
    const QByteArray digest = value.mid(digestColon + 1, timestampColon - digestColon - 1);
    const QByteArray timestamp = value.mid(timestampColon + 1);
    if (digest.size() != 40 || !isLowerHex(digest) || !isDigits(timestamp.toStdString(), 18))
        return Refusal::MalformedAuth;
    if (!sameBytes(user, settings.merchantUserId))
        return Refusal::WrongMerchantUser;
    // toHex() writes the 20 SHA-1 bytes as 40 lowercase digits, the form demanded of the digest
    // above.
    const QByteArray expected =
        QCryptographicHash::hash(timestamp + settings.secretKey, QCryptographicHash::Sha1).toHex();
    if (!sameBytes(digest, expected))
        return Refusal::WrongDigest;
    // With a window of 300 and now at 1000, timestamps 700 to 1300 pass and 1301 is stale.
    const std::int64_t offset = timestamp.toLongLong() - nowSeconds;
    if (offset > settings.windowSeconds || offset < -settings.windowSeconds)
        return Refusal::StaleTimestamp;
    return std::nullopt;
}

} // namespace sandbox
