#include "clickpassinterface.h"

#include "pathsegment.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult Interface::cancel(const PaymentProcessingRequest &request) const {
    const QString refused = findDotSegment({serviceId, request.rrn});
    if (!refused.isNull())
        return refusedSegmentResult(refused, logger);
    // An empty rrn stays allowed: the path then ends with "/".
    const QString path = QStringLiteral("payment/reversal/%1/%2")
                             .arg(encodePathSegment(serviceId), encodePathSegment(request.rrn));
    const RequestResult result = sendRequest(Reversal, path, QJsonObject());
    if (!result.success)
        logger->warn(QStringLiteral("Отмена платежа %1 не выполнена: %2")
                         .arg(request.rrn, result.message.ru()));
    return result;
}

bool Interface::sendOfdData(const QString &paymentId, const QString &qrCode) const {
    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId.toInt());
    body.insert(QStringLiteral("payment_id"), paymentId.toLongLong());
    body.insert(QStringLiteral("qrcode"), qrCode);
    const RequestResult result =
        sendRequest(OfdData, QStringLiteral("payment/ofd_data/submit_qrcode"), body);
    // The caller learns only that it failed; the reason stays in the log.
    if (!result.success)
        logger->warn(QStringLiteral("Фискальные данные платежа %1 не доставлены: %2")
                         .arg(paymentId, result.message.ru()));
    return result.success;
}

} // namespace clickpass
