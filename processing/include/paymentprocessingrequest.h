#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The host's request record. The plugin reads type, sum, rrn, scanData,
// cashboxCode and valutCode; the other fields belong to the host.
struct PaymentProcessingRequest {
    enum Type : qint32 {
        Undefined = 0,
        Payment = 1,
        Refund = 2,
        Reversal = 3,
    };

    Type type = Undefined;
    qint64 documentId = 0;
    qint32 sum = 0;
    QString rrn;
    QString authorizationCode;
    QString scanData;
    QString cashboxCode;
    int valutCode = 0;
    QDateTime created;
    QString merchantId;
};
