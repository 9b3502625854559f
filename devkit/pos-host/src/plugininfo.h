#pragma once

#include "abstractpaymentprocessing.h"

#include <QJsonObject>
#include <QString>

namespace poshost {

// Path, size and alpha of the dialog picture; width and height are 0 when
// the picture cannot be read.
QJsonObject imageInfo(const QString &path);

// What the host learns from a plugin before it takes a payment, and the
// version of pos-host that asked.
QJsonObject pluginInfo(const QJsonObject &metaData, const AbstractPaymentProcessing &processing);

} // namespace poshost
