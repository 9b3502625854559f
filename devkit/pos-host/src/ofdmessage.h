#pragma once

#include <QString>
#include <QVariantMap>

namespace poshost {

// The queued message that carries the fiscal receipt's QR text of a payment.
QVariantMap makeOfdMessage(const QString &rrn, const QString &qr);

} // namespace poshost
