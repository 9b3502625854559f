#include "repeatedpaymentid.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult repeatedPaymentIdResult(Interface::RequestResult reply,
                                                 Log4Qt::Logger *logger) {
    logger->error(QStringLiteral("Сервер вернул номер более ранней операции %1: ответ не "
                                 "принят, операция не подтверждается и не отменяется"),
                  reply.paymentId);
    reply.success = false;
    reply.message = tr::Tr(QStringLiteral("requestRepeatedPaymentId"),
                           QStringLiteral("Оплата не проведена: сервер ответил номером более "
                                          "ранней оплаты, по этой попытке ничего не списано"));
    reply.paymentId.clear();
    return reply;
}

} // namespace clickpass
