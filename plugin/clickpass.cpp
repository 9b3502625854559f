/*
 * Turns the host's payment, cancel and queued-message calls into calls on one client and copies
 * the client's results into the host's answers. The default constructor creates that client, while
 * the utils::ForMock one leaves it null until setClient supplies one. Without a client, payments
 * and cancels fall back to BasicPaymentProcessing and a queued message counts as undelivered. The
 * last two methods give the texts and the picture for the scan dialog.
 */
#include "clickpass.h"

#include "amounttext.h"
#include "clickpassversion.h"

#include "log4qt/logger.h"
#include "log4qt/logmanager.h"

#include <QJsonValue>

namespace clickpass {

namespace {

// Both bits go to the host in one call: no payment terminal, and the scan dialog.
const EPaymentProcessingOption::Option ownOptions = EPaymentProcessingOption::Option(
    int(EPaymentProcessingOption::WithoutTerminal | EPaymentProcessingOption::ShowsOwnDialog));

// QString::fromLatin1 copies the name to the heap; a QStringLiteral would point into the plugin's
// own image, which is gone once it is unloaded.
Log4Qt::Logger *processingLogger() {
    // The registry keeps the name past the plugin's unload: no literal data of ours in it.
    return Log4Qt::LogManager::logger(QString::fromLatin1("clickpassprocessing"), QString());
}

} // namespace

ClickPass::ClickPass()
    : QObject(nullptr)
    , BasicPaymentProcessing()
    , client(new Interface())
    , logger(processingLogger()) {
    // First, so that every log tells which build took its payments.
    logger->info(QStringLiteral("Плагин Click Pass, версия %1"),
                 QStringLiteral(CLICKPASS_BUILD_VERSION));
    client->init();
    setOption(ownOptions, true);
    setOption(processing::ScanTokenDialog, true);
    enableRequestTypes();
}

// The logger is set here too, because payment, cancel and sendEnqueuedMessage write to it before
// they look at the client.
ClickPass::ClickPass(utils::ForMock)
    : QObject(nullptr)
    , BasicPaymentProcessing()
    , logger(processingLogger()) {
    enableRequestTypes();
}

ClickPass::~ClickPass() = default;

// Both constructors call this, so a substitute run accepts the same types. Reversal counts as a
// payment type because payment itself passes it on to cancel.
void ClickPass::enableRequestTypes() {
    paymentTypes.insert(PaymentProcessingRequest::Payment);
    paymentTypes.insert(PaymentProcessingRequest::Reversal);
    cancelTypes.insert(PaymentProcessingRequest::Payment);
}

// Ownership is shared with the caller. A null pointer brings back the paths without a client.
void ClickPass::setClient(const QSharedPointer<Interface> &substitute) {
    client = substitute;
}

PaymentProcessingAnswer ClickPass::payment(const PaymentProcessingRequest &request) {
    // Written before the type is tested, so a Reversal leaves two lines: its amount here and its
    // rrn in cancel.
    logger->info(QStringLiteral("Оплата на сумму %1"), amountText(request.sum));
    if (request.type != PaymentProcessingRequest::Payment)
        return cancel(request);
    // Only an object made for a substitute can lack a client.
    if (!client)
        return BasicPaymentProcessing::payment(request);

    const Interface::RequestResult result = client->payment(request);
    PaymentProcessingAnswer answer;
    // The answer's own rrn and card number are filled only on success; the code, message and
    // additional info below are set either way.
    if (result.success) {
        answer.setRRN(result.paymentId);
        // A card_number that is absent or not a JSON string gives an empty string.
        answer.setCardNumber(result.data.value(QStringLiteral("card_number")).toString());
    }
    answer.setSuccess(result.success);
    answer.setMessage(result.message);
    answer.setCode(result.code);
    answer.setCardType(result.cardType);
    answer.setPaymentMethod(PaymentMethodElectronic);
    answer.setTerminalId(client->getServiceId());
    // The "rrn" entry repeats whatever id the result holds, even for a failed payment. The phone
    // stays a QJsonValue inside the QVariant, not a string.
    answer.setAdditionalInfo({
        {QStringLiteral("phone"), QVariant(result.data.value(QStringLiteral("phone_number")))},
        {QStringLiteral("rrn"), result.paymentId},
        {QStringLiteral("valutCode"), request.valutCode},
        {QStringLiteral("paymentProvider"), client->getPaymentProvider()},
    });
    return answer;
}

// Reached from the host directly and from payment for every type other than Payment. The id from
// the result goes back only in the additional info; setRRN is not called.
PaymentProcessingAnswer ClickPass::cancel(const PaymentProcessingRequest &request) {
    logger->info(QStringLiteral("Отмена операции: %1"), request.rrn);
    if (!client)
        return BasicPaymentProcessing::cancel(request);

    const Interface::RequestResult result = client->cancel(request);
    PaymentProcessingAnswer answer;
    answer.setSuccess(result.success);
    answer.setMessage(result.message);
    answer.setCode(result.code);
    answer.setPaymentMethod(PaymentMethodElectronic);
    answer.setAdditionalInfo({
        {QStringLiteral("rrn"), result.paymentId},
        {QStringLiteral("valutCode"), request.valutCode},
    });
    return answer;
}

// Returns true only when the client reports the data as sent. For example, messagetype
// "sendofddata" with a payload of rrn "123" and fiscalData holding qr "abc" ends in
// sendOfdData("123", "abc").
bool ClickPass::sendEnqueuedMessage(const QMap<QString, QVariant> &message) {
    logger->info(QStringLiteral("Отправка сообщения из очереди"));
    // Tested before the client, so an unknown kind is logged even when there is no client.
    if (message.value(QStringLiteral("messagetype")).toString() != QLatin1String("sendofddata")) {
        logger->error(QStringLiteral("Неизвестный тип сообщения"));
        return false;
    }
    if (!client)
        return false;

    // Absent fields raise no error here: they become empty maps and strings, and sendOfdData gets
    // them as they are.
    const QVariantMap payload = message.value(QStringLiteral("payload")).toMap();
    const QString rrn = payload.value(QStringLiteral("rrn")).toString();
    const QVariantMap fiscalData = payload.value(QStringLiteral("fiscalData")).toMap();
    return client->sendOfdData(rrn, fiscalData.value(QStringLiteral("qr")).toString());
}

// The map is built anew at each call, so the caller may change its copy freely.
QMap<EPaymentProcessingInfo::MessageType, tr::Tr> ClickPass::getMessageInfo() const {
    QMap<EPaymentProcessingInfo::MessageType, tr::Tr> texts;
    texts.insert(EPaymentProcessingInfo::Title, tr::Tr(QStringLiteral("clickPassScanTitle"),
                                                       QStringLiteral("Ввод токена Click Pass")));
    texts.insert(EPaymentProcessingInfo::Message,
                 tr::Tr(QStringLiteral("clickPassScanMessage"),
                        QStringLiteral("Отсканируйте токен Click Pass")));
    texts.insert(
        EPaymentProcessingInfo::Error,
        tr::Tr(QStringLiteral("clickPassScanError"),
               QStringLiteral("Ошибка считывания токена Click Pass,\nповторите сканирование")));
    return texts;
}

QString ClickPass::getDialogImagePath() const {
    // The ":/" prefix names a Qt resource, so the picture has to be compiled in under exactly this
    // path.
    return QStringLiteral(":/clickpass/scan_token.png");
}

} // namespace clickpass
