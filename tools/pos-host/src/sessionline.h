#pragma once

#include "abstractpaymentprocessing.h"

#include <QByteArray>
#include <QJsonObject>

namespace poshost {

// Runs one line of a session and returns the one output line, with its line
// break. Any bytes are taken: what cannot be run is answered with
// {"error":"..."}. An "id" member of the input is echoed in the output.
QByteArray handleSessionLine(AbstractPaymentProcessing &processing, const QByteArray &line,
                             const QJsonObject &pluginMetaData = QJsonObject());

} // namespace poshost
