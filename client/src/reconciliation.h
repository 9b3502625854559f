#pragma once

#include <QString>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

// The error lines that name a payment request for the shop's reconciliation
// by its sum, cashbox and time, where no id of its own is known to reverse.

// The request got no answer that named a payment (or the host died first).
void logUnansweredRequest(Log4Qt::Logger *logger, qint32 sum, const QString &cashboxCode,
                          qint64 sentAtMs);
// Without confirmation, the reply named an earlier payment's id, which hides
// this one's own.
void logRequestUnderAnEarlierId(Log4Qt::Logger *logger, qint32 sum, const QString &cashboxCode,
                                qint64 sentAtMs, const QString &earlierId);

} // namespace clickpass
