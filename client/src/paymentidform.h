#pragma once

#include <QString>

namespace clickpass {

// The fiscal request, like the service, reads a payment id as a base-10
// 64-bit integer; 9223372036854775807 has 19 digits.
constexpr int maxPaymentIdLength = 19;

// The one spelling the service writes for an id: ASCII digits without a
// leading zero (or "0" itself), at most maxPaymentIdLength of them, a value
// that fits 64 bits. Every other spelling of a number (zeros in front, a sign,
// spaces, other digits, a fraction, invisible characters) is refused rather
// than read, so that two texts name the same payment exactly when they are
// equal.
bool isPaymentIdForm(const QString &text);

// Qt's JSON keeps every number as a double, so the fiscal request carries an
// id exactly only up to 2^53 - 1; a larger one would reach another payment.
constexpr qint64 maxCarriedPaymentId = 9007199254740991LL;

// An id that every later request carries exactly: isPaymentIdForm and at most
// maxCarriedPaymentId. Only such an id is taken from a payment reply.
bool isCarriedPaymentId(const QString &text);

} // namespace clickpass
