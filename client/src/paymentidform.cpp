/*
 * Checks the text's form first and its range last, without rewriting anything, so an accepted id
 * stays as sent.
 */
#include "paymentidform.h"

namespace clickpass {

bool isPaymentIdForm(const QString &text) {
    if (text.isEmpty() || text.size() > maxPaymentIdLength)
        return false;
    if (text.size() > 1 && text.at(0) == QLatin1Char('0'))
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // 9223372036854775808 passes the checks above and overflows only here.
    bool fits = false;
    text.toLongLong(&fits, 10);
    return fits;
}

bool isCarriedPaymentId(const QString &text) {
    return isPaymentIdForm(text) && text.toLongLong() <= maxCarriedPaymentId;
}

} // namespace clickpass
