/*
 * Converts request kinds to lowercase names and back, with requestKindName supplying the spelling
 * for both directions.
 */
#include "requestkind.h"

namespace sandbox {

namespace {

// A kind left out here still has a name but cannot be found by it, since the lookup walks only
// this table.
constexpr RequestKind allKinds[] = {RequestKind::Payment,      RequestKind::Confirm,
                                    RequestKind::Confirmation, RequestKind::Reversal,
                                    RequestKind::Ofd,          RequestKind::Token};

} // namespace

const char *requestKindName(RequestKind kind) {
    switch (kind) {
    case RequestKind::Payment:
        return "payment";
    case RequestKind::Confirm:
        return "confirm";
    case RequestKind::Confirmation:
        return "confirmation";
    case RequestKind::Reversal:
        return "reversal";
    case RequestKind::Ofd:
        return "ofd";
    case RequestKind::Token:
        return "token";
    }
    return "unknown";
}

std::optional<RequestKind> requestKindFromName(const QString &name) {
    for (const RequestKind kind : allKinds) {
        // The match is case-sensitive: "ofd" gives Ofd, "OFD" gives nullopt.
        if (name == QLatin1String(requestKindName(kind)))
            return kind;
    }
    return std::nullopt;
}

} // namespace sandbox
