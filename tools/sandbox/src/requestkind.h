#pragma once

#include <QString>

#include <optional>

namespace sandbox {

// The service requests that the sandbox answers.
enum class RequestKind { Payment, Confirm, Confirmation, Reversal, Ofd, Token };

const char *requestKindName(RequestKind kind);
std::optional<RequestKind> requestKindFromName(const QString &name);

} // namespace sandbox
