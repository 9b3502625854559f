#pragma once

#include "tr.h"

#include <QJsonValue>
#include <QString>

namespace clickpass {

// "payment_id": a JSON string as it is, or a whole number from 0 to 2^53 as
// its decimal text; anything else gives an empty text.
QString readPaymentId(const QJsonValue &value);

// A JSON string as it is; anything else gives an empty text.
QString readString(const QJsonValue &value);

// The cashier's message for a reply that cannot be used.
tr::Tr incorrectAnswerMessage();

} // namespace clickpass
