#pragma once

#include "paymentprocessingrequest.h"

#include <QString>
#include <QtGlobal>

// A payment request as the host makes one for a scanned Click Pass token;
// the fields it leaves alone keep the record's defaults.
PaymentProcessingRequest tokenPayment(qint32 sum, const QString &token,
                                      const QString &cashboxCode = QString());
