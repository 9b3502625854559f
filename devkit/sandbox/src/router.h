#pragma once

#include "refusal.h"
#include "requestkind.h"

#include <QStringList>

#include <optional>
#include <string>

namespace sandbox {

struct Route {
    RequestKind kind = RequestKind::Token;
    // Decoded path parameters: the service id, then the payment id for a reversal.
    QStringList parameters;
};

struct RouteResult {
    std::optional<Route> route;
    std::optional<Refusal> refusal;
};

// Finds the service request that a method and raw target stand for. The target
// is split into segments before escapes are decoded, so "%2F" inside a segment
// never becomes a separator, and dot segments are not folded.
RouteResult resolveRoute(const std::string &method, const std::string &target,
                         const std::string &basePath);

// Decodes %XX escapes; nothing when an escape is broken.
std::optional<std::string> percentDecoded(const std::string &text);

} // namespace sandbox
