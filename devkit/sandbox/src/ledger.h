#pragma once

#include "refusal.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sandbox {

enum class PaymentState { Pending, Confirmed, Reversed, Expired };

const char *paymentStateName(PaymentState state);

struct Payment {
    std::uint64_t id = 0;
    std::int64_t amountMinor = 0;
    QString amount;
    QString cashbox;
    PaymentState state = PaymentState::Pending;
    std::int64_t createdMs = 0;
    std::optional<QString> qr;
};

// What a ledger operation did: the payment as it now stands, or why not.
struct LedgerResult {
    std::optional<Refusal> refusal;
    Payment payment;
};

// The payments taken, in memory. Not locked: its owner serialises access.
// A pending payment turns expired once the confirm window has passed; times
// are milliseconds since the epoch, handed in by the caller.
class Ledger {
public:
    static constexpr std::uint64_t firstPaymentId = 4710103925;

    explicit Ledger(std::chrono::milliseconds confirmWindow);

    bool confirmationMode() const { return confirmationOn; }
    void setConfirmationMode(bool on) { confirmationOn = on; }

    // Pending while confirmation mode is on, confirmed at once otherwise.
    Payment addPayment(std::int64_t amountMinor, const QString &amount, const QString &cashbox,
                       std::int64_t nowMs);
    LedgerResult confirm(const QString &paymentId, std::int64_t nowMs);
    LedgerResult reverse(const QString &paymentId, std::int64_t nowMs);
    LedgerResult attachQr(std::uint64_t paymentId, const QString &qr, std::int64_t nowMs);

    std::vector<Payment> payments(std::int64_t nowMs);
    // The id of the payment made last; nothing when there is none.
    std::optional<std::uint64_t> latestId() const;

    // Forgets payments and mode; ids keep counting up, so an id never returns.
    void clear();

private:
    // Moves a pending or confirmed payment to the state given.
    LedgerResult settle(const QString &paymentId, PaymentState to, std::int64_t nowMs);
    Payment *find(std::uint64_t paymentId, std::int64_t nowMs);
    void expireIfDue(Payment &payment, std::int64_t nowMs) const;

    std::chrono::milliseconds confirmWindow;
    bool confirmationOn = false;
    std::uint64_t nextId = firstPaymentId;
    std::map<std::uint64_t, Payment> byId;
};

// A payment id as text: decimal digits only, else nothing.
std::optional<std::uint64_t> parsePaymentId(const QString &text);

} // namespace sandbox
