/*
 * Gathers a plugin's self-description into one JSON object. The identity comes from the library's
 * metadata, and the rest from querying the processing object, without starting a payment. The
 * small helpers turn its yes-or-no answers, message map and picture path into JSON values.
 */
#include "plugininfo.h"

#include "answerjson.h"
#include "version.h"

#include <QImage>
#include <QJsonArray>

namespace poshost {

namespace {

// The host asks about the request types it knows, 0 to 9.
constexpr int kLastRequestType = 9;

// Calls the test once per type and lists the accepted numbers in rising order: if only 0 and 2
// pass, the result is [0,2].
template <typename Test> QJsonArray enabledTypes(Test isEnabled) {
    QJsonArray types;
    for (int type = 0; type <= kLastRequestType; ++type) {
        if (isEnabled(static_cast<PaymentProcessingRequest::Type>(type)))
            types.append(type);
    }
    return types;
}

// JSON member names are text, so the numeric message type becomes a decimal string.
QJsonObject messagesToJson(const QMap<EPaymentProcessingInfo::MessageType, tr::Tr> &messages) {
    QJsonObject object;
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        object.insert(QString::number(static_cast<int>(it.key())), trToJson(it.value()));
    return object;
}

} // namespace

QJsonObject imageInfo(const QString &path) {
    // An empty path gives a null image without a read attempt. Such an image, like an unreadable
    // one, has size 0 and no alpha.
    const QImage image = path.isEmpty() ? QImage() : QImage(path);
    return QJsonObject{
        {"path", path},
        {"width", image.width()},
        {"height", image.height()},
        {"hasAlpha", image.hasAlphaChannel()},
    };
}

QJsonObject pluginInfo(const QJsonObject &metaData, const AbstractPaymentProcessing &processing) {
    // A metadata member that is missing comes out as empty text, not as an error.
    return QJsonObject{
        {"iid", metaData.value("IID").toString()},
        {"className", metaData.value("className").toString()},
        {"paymentTypes", enabledTypes([&](PaymentProcessingRequest::Type type) {
             return processing.isPaymentEnable(type);
         })},
        {"cancelTypes", enabledTypes([&](PaymentProcessingRequest::Type type) {
             return processing.isCancelEnable(type);
         })},
        {"useTerminal", processing.useTerminal()},
        {"messages", messagesToJson(processing.getMessageInfo())},
        {"image", imageInfo(processing.getDialogImagePath())},
        {"scanMask", processing.getDialogScanMask()},
        {"posHostVersion", posHostVersion()},
    };
}

} // namespace poshost
