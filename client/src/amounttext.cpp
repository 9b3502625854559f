/*
 * Scales to whole units with two decimals: 5 gives "0.05", -250 gives "-2.50".
 */
#include "amounttext.h"

namespace clickpass {

QString amountText(qint32 hundredths) {
    return QString::number(double(hundredths) * 0.01, 'f', 2);
}

} // namespace clickpass
