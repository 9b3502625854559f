#include "clickpassinterface.h"

#include "hostcall.h"
#include "paymentidform.h"

#include "log4qt/logger.h"

namespace clickpass {

namespace {

// The body's payment id is a JSON number, which Qt keeps as a double: an id
// past 2^53 - 1, or a text that is no number, would arrive as another id.
bool readCarriedPaymentId(const QString &paymentId, qint64 &carried) {
    bool isNumber = false;
    carried = paymentId.toLongLong(&isNumber, 10);
    return isNumber && carried >= -maxCarriedPaymentId && carried <= maxCarriedPaymentId;
}

} // namespace

bool Interface::sendOfdData(const QString &paymentId, const QString &qrCode) const {
    const HostCall call(*this);
    qint64 carriedPaymentId = 0;
    if (!readCarriedPaymentId(paymentId, carriedPaymentId)) {
        logger->error(
            QStringLiteral(
                "Фискальные данные платежа %1 не отправлены: номер платежа не передаётся точно")
                .arg(paymentId));
        return false;
    }
    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId.toInt());
    body.insert(QStringLiteral("payment_id"), carriedPaymentId);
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
