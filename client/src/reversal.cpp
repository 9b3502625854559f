#include "clickpassinterface.h"

#include "hostcall.h"
#include "pathsegment.h"
#include "paymentjournal.h"

#include "log4qt/logger.h"

namespace clickpass {

Interface::RequestResult Interface::cancel(const PaymentProcessingRequest &request) const {
    const HostCall call(*this);
    const RequestResult result = sendReversal(request.rrn);
    if (result.success)
        journal->forgetPayment(request.rrn);
    return result;
}

Interface::RequestResult Interface::sendReversal(const QString &paymentId) const {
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

bool Interface::sendOfdData(const QString &paymentId, const QString &qrCode) const {
    const HostCall call(*this);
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
