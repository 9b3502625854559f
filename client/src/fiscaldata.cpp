/*
 * Submits the QR code of a payment's fiscal data to the service, as a host call that may first
 * reverse a left payment.
 */
#include "clickpassinterface.h"

#include "hostcall.h"

#include "log4qt/logger.h"

namespace clickpass {

bool Interface::sendOfdData(const QString &paymentId, const QString &qrCode) const {
    const HostCall call(*this);
    QJsonObject body;
    // Both ids go as JSON numbers here, while payment() sends the service id as text. Text that is
    // no number converts to 0.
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
