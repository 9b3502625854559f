/*
 * One table describes the request kinds, and the lookups by kind and by name both read it, so the
 * two directions cannot disagree.
 */
#include "requestkind.h"

namespace sandbox {

// Built once, on the first call, so the descriptions and references handed out stay valid while
// the program runs. A null former name means the kind has had no other.
const std::vector<RequestKindDescription> &allRequestKinds() {
    // "confirm" and "confirmation" were the first names; read alone, either
    // could be the other, so each now says what it is.
    static const std::vector<RequestKindDescription> table = {
        {RequestKind::Payment, "payment", nullptr, "POST click_pass/payment", "a payment", true},
        {RequestKind::PaymentConfirm, "payment_confirm", "confirm", "POST click_pass/confirm",
         "the confirmation of one payment", true},
        {RequestKind::ConfirmMode, "confirm_mode", "confirmation",
         "PUT|DELETE click_pass/confirmation/SERVICE_ID", "the confirmation-mode switch", false},
        {RequestKind::Reversal, "reversal", nullptr,
         "DELETE payment/reversal/SERVICE_ID/PAYMENT_ID", "the reversal of a payment", true},
        {RequestKind::Ofd, "ofd", nullptr, "POST payment/ofd_data/submit_qrcode",
         "the fiscal data of a payment", true},
        {RequestKind::Token, "token", nullptr, "GET on the base path", "a token", false},
    };
    return table;
}

const RequestKindDescription &requestKindDescription(RequestKind kind) {
    for (const auto &description : allRequestKinds()) {
        if (description.kind == kind)
            return description;
    }
    // A kind without a row is described as a payment, the first row.
    return allRequestKinds().front();
}

const char *requestKindName(RequestKind kind) {
    return requestKindDescription(kind).name;
}

// The match is exact, case included, and the first row that fits wins, so a new name must not
// repeat another row's former one. "confirm" gives PaymentConfirm, whose requestKindName is then
// "payment_confirm".
std::optional<RequestKind> requestKindFromName(const QString &name) {
    for (const auto &description : allRequestKinds()) {
        if (name == QLatin1String(description.name) ||
            (description.formerName != nullptr && name == QLatin1String(description.formerName)))
            return description.kind;
    }
    return std::nullopt;
}

} // namespace sandbox
