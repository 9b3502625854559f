/*
 * Turns a ledger payment into the fields of a reply. Card and phone numbers are derived from the
 * payment id, so one payment shows the same values in every reply.
 */
#include "paymentreply.h"

namespace sandbox {

namespace {

// Status 1 while a confirmation is awaited, 2 once the payment is done.
int paymentStatus(PaymentState state) {
    return state == PaymentState::Pending ? 1 : 2;
}

QString lastDigits(std::uint64_t id, int count) {
    // For a count of 4, id 4710103925 gives "3925" and id 42 gives "0042".
    return QString::number(id).right(count).rightJustified(count, QLatin1Char('0'));
}

} // namespace

QJsonValue paymentIdValue(std::uint64_t id, bool stringIds) {
    if (stringIds)
        return QString::number(id);
    // QJsonValue takes no unsigned 64-bit number, so the id is passed as a signed one.
    return static_cast<qint64>(id);
}

// Id 4710103925 gives the card number 860006******3925 and the phone number 998900103925.
QJsonObject paymentReply(const Payment &payment, const QString &note, bool stringIds) {
    return {
        {QStringLiteral("error_code"), 0},
        {QStringLiteral("error_note"), note},
        {QStringLiteral("payment_id"), paymentIdValue(payment.id, stringIds)},
        {QStringLiteral("payment_status"), paymentStatus(payment.state)},
        {QStringLiteral("card_type"), QStringLiteral("sandbox")},
        {QStringLiteral("card_number"), QStringLiteral("860006******") + lastDigits(payment.id, 4)},
        {QStringLiteral("phone_number"), QStringLiteral("99890") + lastDigits(payment.id, 7)},
    };
}

QJsonObject newPaymentReply(const Payment &payment, bool stringIds) {
    const QString note = payment.state == PaymentState::Pending
                             ? QStringLiteral("Платёж ожидает подтверждения")
                             : QStringLiteral("Платёж проведён");
    return paymentReply(payment, note, stringIds);
}

} // namespace sandbox
