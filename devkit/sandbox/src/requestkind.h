#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace sandbox {

// The service requests that the sandbox answers.
enum class RequestKind { Payment, PaymentConfirm, ConfirmMode, Reversal, Ofd, Token };

struct RequestKindDescription {
    RequestKind kind;
    // The name a fault order gives it.
    const char *name;
    // An older name that fault orders may still use; null when there is none.
    const char *formerName;
    const char *endpoint;
    const char *meaning;
    // Its reply carries the id of a payment.
    bool aboutPayment;
};

const std::vector<RequestKindDescription> &allRequestKinds();
const RequestKindDescription &requestKindDescription(RequestKind kind);
const char *requestKindName(RequestKind kind);
// Takes the name or the former name.
std::optional<RequestKind> requestKindFromName(const QString &name);

} // namespace sandbox
