/*
 * Undoes a payment that cannot be left standing, either because its confirmation was not settled
 * or because the journal was not written. The reason is logged, one reversal is sent, and its
 * reply becomes a failed payment result whose message tells the cashier whether to pay again or
 * check first.
 */
#include "clickpassinterface.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult Interface::reverseUnconfirmedPayment(const QString &paymentId, Undo why,
                                                              bool &reversed) const {
    // Picks the wording only; the reversal is the same for both reasons.
    const bool unconfirmed = why == Undo::ConfirmationUnsettled;
    if (unconfirmed)
        logger->warn(QStringLiteral("Нет ответа на подтверждение операции %1, операция отменяется"),
                     paymentId);
    else
        logger->warn(QStringLiteral("Журнал платежей не записан, операция %1 отменяется"),
                     paymentId);
    RequestResult result = reversePayment(paymentId);
    // Taken before success is overwritten below: afterwards this flag is what tells the caller
    // that the reversal went through.
    reversed = result.success;

    if (result.success) {
        result.message =
            unconfirmed
                ? tr::Tr(QStringLiteral("requestUnconfirmedPaymentReversed"),
                         QStringLiteral("Оплата не проведена: нет ответа на подтверждение, "
                                        "платёж отменён. Можно провести оплату заново"))
                : tr::Tr(QStringLiteral("requestJournalNotWrittenPaymentReversed"),
                         QStringLiteral("Оплата не проведена: журнал платежей не записан на диск "
                                        "кассы, платёж отменён. Проверьте диск кассы"));
    } else {
        // A refused reversal lands here just like one without an answer: in both cases the payment
        // may still stand.
        logger->error(unconfirmed ? QStringLiteral("Состояние операции %1 неизвестно: "
                                                   "подтверждение и отмена не выполнены, "
                                                   "проверьте операцию")
                                  : QStringLiteral("Состояние операции %1 неизвестно: журнал "
                                                   "платежей не записан, отмена не выполнена, "
                                                   "проверьте операцию"),
                      paymentId);
        // Replaces the reversal's own message, which reversePayment has logged for a failed
        // request. Both %1 places get the payment id, %2 the reason.
        result.message = tr::Tr(
            QStringLiteral("requestPaymentStateUnknown"),
            QStringLiteral("Состояние оплаты %1 неизвестно: %2, отмена не выполнена. Проверьте "
                           "платёж и отмените его по номеру %1, прежде чем проводить оплату "
                           "заново")
                .arg(paymentId, unconfirmed
                                    ? QStringLiteral("нет ответа на подтверждение")
                                    : QStringLiteral("журнал платежей не записан на диск кассы")));
    }
    // Even a successful reversal is a failed payment, so the host must not count the sale as paid.
    result.success = false;
    // The host keeps the id of a failed payment from here.
    result.paymentId = paymentId;
    return result;
}

} // namespace clickpass
