/*
 * Keeps payments in a map by id and moves them between states. No timer runs: a pending payment
 * turns expired when a lookup or a listing finds it past the window, judged by the time the caller
 * passes in. Confirming and reversing share one path, settle. Results carry copies, so changing
 * one does not change the ledger.
 */
#include "ledger.h"

#include "digits.h"

namespace sandbox {

const char *paymentStateName(PaymentState state) {
    switch (state) {
    case PaymentState::Pending:
        return "pending";
    case PaymentState::Confirmed:
        return "confirmed";
    case PaymentState::Reversed:
        return "reversed";
    case PaymentState::Expired:
        return "expired";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

std::optional<std::uint64_t> parsePaymentId(const QString &text) {
    // Nineteen digits stay below the largest 64-bit id.
    if (!isDigits(text.toStdString(), 19))
        return std::nullopt;
    return text.toULongLong();
}

Ledger::Ledger(std::chrono::milliseconds confirmWindow)
    : confirmWindow(confirmWindow) {}

Payment Ledger::addPayment(std::int64_t amountMinor, const QString &amount, const QString &cashbox,
                           std::int64_t nowMs) {
    Payment payment;
    payment.id = nextId++;
    payment.amountMinor = amountMinor;
    payment.amount = amount;
    payment.cashbox = cashbox;
    payment.state = confirmationOn ? PaymentState::Pending : PaymentState::Confirmed;
    payment.createdMs = nowMs;
    byId[payment.id] = payment;
    return payment;
}

LedgerResult Ledger::confirm(const QString &paymentId, std::int64_t nowMs) {
    // Confirming twice charges nothing more.
    return settle(paymentId, PaymentState::Confirmed, nowMs);
}

LedgerResult Ledger::reverse(const QString &paymentId, std::int64_t nowMs) {
    return settle(paymentId, PaymentState::Reversed, nowMs);
}

LedgerResult Ledger::attachQr(std::uint64_t paymentId, const QString &qr, std::int64_t nowMs) {
    Payment *payment = find(paymentId, nowMs);
    if (payment == nullptr)
        return {Refusal::UnknownPayment, {}};
    // The state is not tested here, and a later call replaces the earlier text.
    payment->qr = qr;
    return {std::nullopt, *payment};
}

std::vector<Payment> Ledger::payments(std::int64_t nowMs) {
    std::vector<Payment> all;
    all.reserve(byId.size());
    // Taken by reference, so an expiry found while listing is stored, not just reported.
    for (auto &entry : byId) {
        expireIfDue(entry.second, nowMs);
        all.push_back(entry.second);
    }
    return all;
}

std::optional<std::uint64_t> Ledger::latestId() const {
    if (byId.empty())
        return std::nullopt;
    // Ids are handed out in rising order, so the last key belongs to the newest payment.
    return byId.rbegin()->first;
}

void Ledger::clear() {
    byId.clear();
    confirmationOn = false;
}

// A reversed or expired payment is settled for good.
LedgerResult Ledger::settle(const QString &paymentId, PaymentState to, std::int64_t nowMs) {
    const auto id = parsePaymentId(paymentId);
    // An id that does not parse is answered like one that is not stored.
    Payment *payment = id ? find(*id, nowMs) : nullptr;
    if (payment == nullptr)
        return {Refusal::UnknownPayment, {}};
    // find has already applied the window, so a confirmation that comes too late meets the expired
    // state below.
    if (payment->state == PaymentState::Reversed)
        return {Refusal::PaymentReversed, *payment};
    if (payment->state == PaymentState::Expired)
        return {Refusal::PaymentExpired, *payment};
    // The payment is pending or confirmed here, which lets a confirmed one be reversed.
    payment->state = to;
    return {std::nullopt, *payment};
}

Payment *Ledger::find(std::uint64_t paymentId, std::int64_t nowMs) {
    const auto found = byId.find(paymentId);
    if (found == byId.end())
        return nullptr;
    expireIfDue(found->second, nowMs);
    // Points into the map; adding payments keeps it valid, clear does not.
    return &found->second;
}

void Ledger::expireIfDue(Payment &payment, std::int64_t nowMs) const {
    // With a window of 60000 ms, a payment made at 1000 expires from 61000 on, that moment
    // included.
    if (payment.state == PaymentState::Pending &&
        nowMs - payment.createdMs >= confirmWindow.count())
        payment.state = PaymentState::Expired;
}

} // namespace sandbox
