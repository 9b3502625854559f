/*
 * Settles a payment whose confirmation got no answer by reversing it at once through
 * `reversePayment`. The returned result is a failure whichever way the reversal goes; its message
 * and `reversed` tell whether the payment may be made anew or must first be checked by hand.
 */
#include "clickpassinterface.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult Interface::reverseUnconfirmedPayment(const QString &paymentId,
                                                              bool &reversed) const {
    logger->warn(QStringLiteral("Нет ответа на подтверждение операции %1, операция отменяется"),
                 paymentId);
    RequestResult result = reversePayment(paymentId);
    // Taken before `success` is overwritten below; afterwards only this flag and the message tell
    // the two outcomes apart.
    reversed = result.success;

    if (result.success) {
        result.message = tr::Tr(QStringLiteral("requestUnconfirmedPaymentReversed"),
                                QStringLiteral("Оплата не проведена: нет ответа на подтверждение, "
                                               "платёж отменён. Можно провести оплату заново"));
    } else {
        logger->error(QStringLiteral("Состояние операции %1 неизвестно: подтверждение и отмена "
                                     "не выполнены, проверьте операцию"),
                      paymentId);
        result.message = tr::Tr(
            QStringLiteral("requestPaymentStateUnknown"),
            QStringLiteral("Состояние оплаты %1 неизвестно: нет ответа на подтверждение, отмена "
                           "не выполнена. Проверьте платёж и отмените его по номеру %1, прежде "
                           "чем проводить оплату заново")
                .arg(paymentId));
    }
    // A successful reversal still means that nothing was paid, so the host must not see success.
    result.success = false;
    // The host keeps the id of a failed payment from here.
    result.paymentId = paymentId;
    return result;
}

} // namespace clickpass
