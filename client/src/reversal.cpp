#include "clickpassinterface.h"

#include "pathsegment.h"

namespace clickpass {

Interface::RequestResult Interface::cancel(const PaymentProcessingRequest &request) const {
    const QString refused = findDotSegment({serviceId, request.rrn});
    if (!refused.isNull())
        return refusedSegmentResult(refused, logger);
    // An empty rrn stays allowed: the path then ends with "/".
    const QString path = QStringLiteral("payment/reversal/%1/%2")
                             .arg(encodePathSegment(serviceId), encodePathSegment(request.rrn));
    return sendRequest(Reversal, path, QJsonObject());
}

bool Interface::sendOfdData(const QString &paymentId, const QString &qrCode) const {
    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId.toInt());
    body.insert(QStringLiteral("payment_id"), paymentId.toLongLong());
    body.insert(QStringLiteral("qrcode"), qrCode);
    return sendRequest(OfdData, QStringLiteral("payment/ofd_data/submit_qrcode"), body).success;
}

} // namespace clickpass
