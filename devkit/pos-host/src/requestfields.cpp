/*
 * Tells which required field is still missing and turns the fields into plugin requests. The
 * builders do not check for themselves: an absent field becomes 0 or empty text, so the
 * missing-field test belongs before them.
 */
#include "requestfields.h"

#include <QDateTime>

namespace poshost {

// Names only the first gap, in a fixed order. Presence is what counts: a sum of 0 or an empty
// token passes.
QString missingPaymentField(const RequestFields &fields) {
    if (!fields.sum)
        return "sum";
    if (!fields.token)
        return "token";
    if (!fields.cashbox)
        return "cashbox";
    return QString();
}

QString missingCancelField(const RequestFields &fields) {
    return fields.rrn ? QString() : QString("rrn");
}

QString missingOfdField(const RequestFields &fields) {
    if (!fields.rrn)
        return "rrn";
    if (!fields.qr)
        return "qr";
    return QString();
}

namespace {

PaymentProcessingRequest makeRequest(const RequestFields &fields) {
    PaymentProcessingRequest request;
    request.type = static_cast<PaymentProcessingRequest::Type>(fields.type);
    request.sum = fields.sum.value_or(0);
    request.valutCode = fields.valut;
    // The time is that of building the request, so every request needs a fresh call.
    request.created = QDateTime::currentDateTime();
    return request;
}

} // namespace

PaymentProcessingRequest makePaymentRequest(const RequestFields &fields) {
    PaymentProcessingRequest request = makeRequest(fields);
    request.scanData = fields.token.value_or(QString());
    request.cashboxCode = fields.cashbox.value_or(QString());
    // A request of another type than a payment names the payment it concerns.
    request.rrn = fields.rrn.value_or(QString());
    return request;
}

// Sets neither scanData nor cashboxCode, even when the fields hold them; the rrn identifies the
// payment.
PaymentProcessingRequest makeCancelRequest(const RequestFields &fields) {
    PaymentProcessingRequest request = makeRequest(fields);
    request.rrn = fields.rrn.value_or(QString());
    return request;
}

} // namespace poshost
