/*
 * Turns a reply with an earlier payment's id into a failure, choosing the cashier's message by
 * whether confirmation is on.
 */
#include "repeatedpaymentid.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult repeatedPaymentIdResult(Interface::RequestResult reply,
                                                 bool confirmationOn, Log4Qt::Logger *logger) {
    logger->error(QStringLiteral("Сервер вернул номер более ранней операции %1: ответ не "
                                 "принят, операция не подтверждается и не отменяется"),
                  reply.paymentId);
    reply.success = false;
    if (confirmationOn)
        reply.message = tr::Tr(QStringLiteral("requestRepeatedPaymentId"),
                               QStringLiteral("Оплата не проведена: сервер ответил номером более "
                                              "ранней оплаты, по этой попытке ничего не списано"));
    else
        reply.message = tr::Tr(
            QStringLiteral("requestRepeatedPaymentIdUnchecked"),
            QStringLiteral("Оплата не подтверждена: сервер ответил номером более ранней оплаты. "
                           "Списание по этой попытке не проверить по ответу: сверьте операции "
                           "покупателя, прежде чем проводить оплату заново"));
    // Cleared after the log line has used it, so the caller gets no id to confirm or reverse. The
    // code and the other members of the reply pass through as they came.
    reply.paymentId.clear();
    return reply;
}

} // namespace clickpass
