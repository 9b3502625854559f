#pragma once

#include "paymentprocessingrequest.h"

#include <QString>

#include <optional>

namespace poshost {

// What a command or a session line says about one operation. Names of the
// members are those of the command options and of the session line members.
struct RequestFields {
    std::optional<qint32> sum;
    std::optional<QString> token;
    std::optional<QString> cashbox;
    std::optional<QString> rrn;
    std::optional<QString> qr;
    int valut = 0;
    int type = PaymentProcessingRequest::Payment;
};

// The first required field that is missing for the operation ("sum",
// "token", ...), or empty text when all are there.
QString missingPaymentField(const RequestFields &fields);
QString missingCancelField(const RequestFields &fields);
QString missingOfdField(const RequestFields &fields);

PaymentProcessingRequest makePaymentRequest(const RequestFields &fields);
PaymentProcessingRequest makeCancelRequest(const RequestFields &fields);

} // namespace poshost
