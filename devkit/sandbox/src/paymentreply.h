#pragma once

#include "ledger.h"

#include <QJsonObject>
#include <QJsonValue>

namespace sandbox {

// A payment id as the replies carry it: a JSON number, or a string with stringIds.
QJsonValue paymentIdValue(std::uint64_t id, bool stringIds);

// The reply to a payment or its confirmation: id, status and the customer's card data.
QJsonObject paymentReply(const Payment &payment, const QString &note, bool stringIds);

// The reply to the payment request that made this payment.
QJsonObject newPaymentReply(const Payment &payment, bool stringIds);

} // namespace sandbox
