/*
 * Sends the service one reversal request for a payment id and returns its outcome, logging a
 * warning when the request failed.
 */
#include "clickpassinterface.h"

#include "pathsegment.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult Interface::reversePayment(const QString &paymentId) const {
    // Checked before anything is sent: percent-encoding leaves dots as they are, so a "." or ".."
    // segment could be resolved as a path step.
    const QString refused = findDotSegment({serviceId, paymentId});
    if (!refused.isNull())
        return refusedSegmentResult(refused, logger);
    // An empty id stays allowed: the path then ends with "/".
    const QString path = QStringLiteral("payment/reversal/%1/%2")
                             .arg(encodePathSegment(serviceId), encodePathSegment(paymentId));
    const RequestResult result = sendRequest(Reversal, path, QJsonObject());
    if (!result.success)
        logger->warn(QStringLiteral("Отмена платежа %1 не выполнена: %2")
                         .arg(paymentId, result.message.ru()));
    return result;
}

} // namespace clickpass
