/*
 * Fills in the four fields a token payment sets; the token travels in scanData.
 */
#include "tokenpayment.h"

PaymentProcessingRequest tokenPayment(qint32 sum, const QString &token,
                                      const QString &cashboxCode) {
    PaymentProcessingRequest request;
    request.type = PaymentProcessingRequest::Payment;
    request.sum = sum;
    request.scanData = token;
    request.cashboxCode = cashboxCode;
    return request;
}
