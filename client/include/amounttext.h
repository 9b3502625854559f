#pragma once

#include <QString>

namespace clickpass {

// An amount in hundredths as the cashier reads it and the service takes it:
// 12345 gives "123.45".
QString amountText(qint32 hundredths);

} // namespace clickpass
