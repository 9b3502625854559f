#include "clickpass.h"

#include "amounttext.h"

#include "log4qt/logger.h"
#include "log4qt/logmanager.h"

#include <QJsonValue>

namespace clickpass {

namespace {

const PaymentProcessingRequest::Type paymentByToken = PaymentProcessingRequest::Type(1);
const PaymentProcessingRequest::Type reversalRequest = PaymentProcessingRequest::Type(3);
const EPaymentMethod clickPassMethod = EPaymentMethod(2);
// Works without a payment terminal and shows the host's token scan dialog.
const EPaymentProcessingOption::Option ownOptions = EPaymentProcessingOption::Option(0x4010);
const processing::Option scanTokenDialog = processing::Option(5);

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
    client->init();
    setOption(ownOptions, true);
    setOption(scanTokenDialog, true);
    enableRequestTypes();
}

ClickPass::ClickPass(utils::ForMock)
    : QObject(nullptr)
    , BasicPaymentProcessing()
    , logger(processingLogger()) {
    enableRequestTypes();
}

ClickPass::~ClickPass() = default;

void ClickPass::enableRequestTypes() {
    paymentTypes.insert(paymentByToken);
    paymentTypes.insert(reversalRequest);
    cancelTypes.insert(paymentByToken);
}

void ClickPass::setClient(const QSharedPointer<Interface> &substitute) {
    client = substitute;
}

PaymentProcessingAnswer ClickPass::payment(const PaymentProcessingRequest &request) {
    logger->info(QStringLiteral("Оплата на сумму %1"), amountText(request.sum));
    if (request.type != paymentByToken)
        return cancel(request);
    // Only an object made for a substitute can lack a client.
    if (!client)
        return BasicPaymentProcessing::payment(request);

    const Interface::RequestResult result = client->payment(request);
    PaymentProcessingAnswer answer;
    if (result.success) {
        answer.setRRN(result.paymentId);
        answer.setCardNumber(result.data.value(QStringLiteral("card_number")).toString());
    }
    answer.setSuccess(result.success);
    answer.setMessage(result.message);
    answer.setCode(result.code);
    answer.setCardType(result.cardType);
    answer.setPaymentMethod(clickPassMethod);
    answer.setTerminalId(client->getServiceId());
    answer.setAdditionalInfo({
        {QStringLiteral("phone"), QVariant(result.data.value(QStringLiteral("phone_number")))},
        {QStringLiteral("rrn"), result.paymentId},
        {QStringLiteral("valutCode"), request.valutCode},
        {QStringLiteral("paymentProvider"), client->getPaymentProvider()},
    });
    return answer;
}

PaymentProcessingAnswer ClickPass::cancel(const PaymentProcessingRequest &request) {
    logger->info(QStringLiteral("Отмена операции: %1"), request.rrn);
    if (!client)
        return BasicPaymentProcessing::cancel(request);

    const Interface::RequestResult result = client->cancel(request);
    PaymentProcessingAnswer answer;
    answer.setSuccess(result.success);
    answer.setMessage(result.message);
    answer.setCode(result.code);
    answer.setPaymentMethod(clickPassMethod);
    answer.setAdditionalInfo({
        {QStringLiteral("rrn"), result.paymentId},
        {QStringLiteral("valutCode"), request.valutCode},
    });
    return answer;
}

bool ClickPass::sendEnqueuedMessage(const QMap<QString, QVariant> &message) {
    logger->info(QStringLiteral("Отправка сообщения из очереди"));
    if (message.value(QStringLiteral("messagetype")).toString() != QLatin1String("sendofddata")) {
        logger->error(QStringLiteral("Неизвестный тип сообщения"));
        return false;
    }
    if (!client)
        return false;

    const QVariantMap payload = message.value(QStringLiteral("payload")).toMap();
    const QString rrn = payload.value(QStringLiteral("rrn")).toString();
    const QVariantMap fiscalData = payload.value(QStringLiteral("fiscalData")).toMap();
    return client->sendOfdData(rrn, fiscalData.value(QStringLiteral("qr")).toString());
}

QMap<EPaymentProcessingInfo::MessageType, tr::Tr> ClickPass::getMessageInfo() const {
    QMap<EPaymentProcessingInfo::MessageType, tr::Tr> texts;
    texts.insert(
        EPaymentProcessingInfo::MessageType(0),
        tr::Tr(QStringLiteral("clickPassScanTitle"), QStringLiteral("Ввод токена Click Pass")));
    texts.insert(EPaymentProcessingInfo::MessageType(1),
                 tr::Tr(QStringLiteral("clickPassScanMessage"),
                        QStringLiteral("Отсканируйте токен Click Pass")));
    texts.insert(
        EPaymentProcessingInfo::MessageType(2),
        tr::Tr(QStringLiteral("clickPassScanError"),
               QStringLiteral("Ошибка считывания токена Click Pass,\nповторите сканирование")));
    return texts;
}

QString ClickPass::getDialogImagePath() const {
    return QStringLiteral(":/clickpass/scan_token.png");
}

} // namespace clickpass
