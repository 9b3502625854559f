/*
 * Writes the error lines from which the shop finds a payment request by sum, cashbox and time when
 * its own id is unknown; nothing is sent or reversed here.
 */
#include "reconciliation.h"

#include "amounttext.h"

#include "log4qt/logger.h"

#include <QDateTime>

namespace clickpass {

namespace {

// Milliseconds since the epoch as the till's local time, without an offset: 0 reads
// 1970-01-01T03:00:00.000 on a till at UTC+3.
QString sentAt(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs);
}

} // namespace

void logUnansweredRequest(Log4Qt::Logger *logger, qint32 sum, const QString &cashboxCode,
                          qint64 sentAtMs) {
    // The texts go in with one arg() call, so a "%1" inside a cashbox code is not taken for a
    // placeholder.
    logger->error(QStringLiteral("Запрос оплаты на сумму %1 (касса %2, %3) остался без ответа "
                                 "сервера: номер платежа неизвестен, ничего не отменяется. "
                                 "Сверьте операции за это время")
                      .arg(amountText(sum), cashboxCode, sentAt(sentAtMs)));
}

void logRequestUnderAnEarlierId(Log4Qt::Logger *logger, qint32 sum, const QString &cashboxCode,
                                qint64 sentAtMs, const QString &earlierId) {
    logger->error(QStringLiteral("Запрос оплаты на сумму %1 (касса %2, %3): сервер ответил "
                                 "номером более ранней оплаты %4, номер этого платежа "
                                 "неизвестен, ничего не отменяется. Сверьте операции за это "
                                 "время")
                      .arg(amountText(sum), cashboxCode, sentAt(sentAtMs), earlierId));
}

} // namespace clickpass
