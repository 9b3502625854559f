#include "clickpassinterface.h"

#include "amounttext.h"

#include "hostcall.h"
#include "pathsegment.h"
#include "paymentjournal.h"
#include "repeatedpaymentid.h"
#include "replyreading.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult Interface::payment(const PaymentProcessingRequest &request) {
    const HostCall call(*this);
    const RequestResult switched = switchConfirmMode();
    if (!switched.success) {
        logger->warn(QStringLiteral("Ошибка при переключении режима подтверждения: %1"),
                     switched.message.ru());
        return switched;
    }

    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId);
    body.insert(QStringLiteral("otp_data"), request.scanData);
    body.insert(QStringLiteral("amount"), amountText(request.sum));
    body.insert(QStringLiteral("cashbox_code"), request.cashboxCode);
    // On disk before the request leaves, so that a payment cut off by a power
    // failure is known at the next start.
    journal->beginPayment(request.sum, request.cashboxCode);
    bool stateUnknown = false;
    const RequestResult answer = takePaymentReply(
        sendRequest(Payment, QStringLiteral("click_pass/payment"), body), stateUnknown);
    // Cleared before the host hears the answer: a record left at start-up
    // never belongs to a sale the host holds as paid.
    if (stateUnknown)
        journal->keepPayment();
    else
        journal->endPayment();
    return answer;
}

Interface::RequestResult Interface::takePaymentReply(RequestResult paid, bool &stateUnknown) {
    if (paid.paymentId.isEmpty())
        return incorrectAnswer(paid, QString(), logger);

    if (!issuedPaymentIds.remember(paid.paymentId))
        return repeatedPaymentIdResult(paid, appliedConfirmMode == ConfirmModeOn, logger);
    // A refusal moves no money, whatever id it carries: the host is told so.
    if (!paid.success)
        return paid;

    journal->attachPaymentId(paid.paymentId);
    const RequestResult confirmed = confirm(paid.paymentId);
    if (!confirmed.success) {
        logger->warn(QStringLiteral("Ошибка при подтверждении операции: %1"),
                     confirmed.message.ru());
        // Never confirmed twice: an unsettled answer is undone instead, and
        // only ever for the payment of this call.
        if (isOutcomeUnknown(confirmed)) {
            bool reversed = false;
            const RequestResult result = reverseUnconfirmedPayment(paid.paymentId, reversed);
            stateUnknown = !reversed;
            return result;
        }
        return confirmed;
    }
    return paid;
}

Interface::RequestResult Interface::switchConfirmMode() {
    RequestResult result;
    if (appliedConfirmMode != ConfirmModeNotSet)
        return result;

    logger->info(QStringLiteral("Переключение режима подтверждения операции"));
    if (isDotSegment(serviceId))
        return refusedSegmentResult(serviceId, logger);
    const QString path =
        QStringLiteral("click_pass/confirmation/%1").arg(encodePathSegment(serviceId));
    result = sendRequest(confirmMode != ConfirmModeOff ? ConfirmationOn : ConfirmationOff, path,
                         QJsonObject());
    if (result.success) {
        logger->info(QStringLiteral("Результат переключения: %1"),
                     readString(result.data.value(QStringLiteral("error_note"))));
        appliedConfirmMode = confirmMode;
    }
    return result;
}

Interface::RequestResult Interface::confirm(const QString &paymentId) const {
    if (appliedConfirmMode != ConfirmModeOn)
        return RequestResult();

    logger->debug(QStringLiteral("Подтверждение операции: %1"), paymentId);
    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId);
    body.insert(QStringLiteral("payment_id"), paymentId);
    return sendRequest(Confirm, QStringLiteral("click_pass/confirm"), body);
}

QString Interface::getToken() const {
    const RequestResult result = sendRequest(Token, QString(), QJsonObject());
    return readString(result.data.value(QStringLiteral("otp")));
}

} // namespace clickpass
