#pragma once

#include "refusal.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

struct AuthSettings {
    QByteArray merchantUserId;
    QByteArray secretKey;
    std::int64_t windowSeconds = 300;
};

// Checks an "Auth" value of the form USER:SHA1HEX(TIMESTAMP + KEY):TIMESTAMP;
// nothing when it is good. A null header means the request carried none.
std::optional<Refusal> checkAuth(const std::string *header, const AuthSettings &settings,
                                 std::int64_t nowSeconds);

} // namespace sandbox
