/*
 * Turns a sum in hundredths into decimal text with integer arithmetic alone.
 */
#include "expectedamount.h"

QString expectedAmountText(qint32 sum) {
    // Widened before qAbs because the lowest qint32 has no positive 32-bit counterpart. The sign
    // is added separately, as -50 / 100 is 0 and would lose it.
    const qint64 magnitude = qAbs(qint64(sum));
    return QStringLiteral("%1%2.%3")
        .arg(sum < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
