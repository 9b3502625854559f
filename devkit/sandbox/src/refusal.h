#pragma once

#include <vector>

namespace sandbox {

// Every way the sandbox turns a request down.
enum class Refusal {
    UnknownRoute,
    MethodNotAllowed,
    BadPath,
    MissingJsonHeaders,
    MissingAuth,
    MalformedAuth,
    WrongMerchantUser,
    WrongDigest,
    StaleTimestamp,
    MalformedBody,
    WrongMember,
    UnknownService,
    InvalidAmount,
    EmptyToken,
    TokenUsed,
    UnknownPayment,
    PaymentReversed,
    PaymentExpired,
    PlannedRefusal,
    Overloaded,
};

struct RefusalInfo {
    Refusal refusal;
    int errorCode;
    int httpStatus;
    // The "error_note" of the reply, for the cashier.
    const char *note;
    // For the help text.
    const char *meaning;
};

const RefusalInfo &refusalInfo(Refusal refusal);
const std::vector<RefusalInfo> &allRefusals();

} // namespace sandbox
