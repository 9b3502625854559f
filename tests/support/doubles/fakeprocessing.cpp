/*
 * Decides payments, cancels and queued messages by fixed rules on the argument. Each of the three
 * calls first appends its argument to a public vector, so refused calls are recorded too, and then
 * works out the result. The rrn that payment() hands out is the kind of value cancel() and
 * sendEnqueuedMessage() require to be non-empty, but neither looks it up among the recorded
 * payments.
 */
#include "fakeprocessing.h"

#include <QJsonValue>

namespace tests::doubles {

FakeProcessing::FakeProcessing() {
    paymentTypes = {PaymentProcessingRequest::Payment, PaymentProcessingRequest::Reversal};
    cancelTypes = {PaymentProcessingRequest::Payment};
    setOption(EPaymentProcessingOption::WithoutTerminal, true);
}

PaymentProcessingAnswer FakeProcessing::payment(const PaymentProcessingRequest &request) {
    payments.push_back(request);
    PaymentProcessingAnswer answer;
    // Zero is refused along with negative sums: 1 gives success with code 0, while 0 gives code 42
    // and an empty rrn.
    const bool paid = request.sum > 0;
    answer.setSuccess(paid);
    answer.setCode(paid ? 0 : 42);
    answer.setMessage(paid ? tr::Tr("fakePaid", "Оплачено, спасибо")
                           : tr::Tr("fakeRefused", "Сумма должна быть больше нуля"));
    // The request is already in the vector here and refusals count as well, so a refused call
    // followed by a paid one yields "fake-2".
    answer.setRRN(paid ? QString("fake-%1").arg(payments.size()) : QString());
    answer.setTerminalId(terminalId);
    answer.setPaymentMethod(PaymentMethodElectronic);
    // The phone key is present but holds an undefined JSON value, so a reader meets a key without
    // usable text.
    answer.setAdditionalInfo(QVariantMap{
        {"phone", QVariant::fromValue(QJsonValue(QJsonValue::Undefined))},
        {"sum", request.sum},
        {"type", static_cast<int>(request.type)},
        {"valutCode", request.valutCode},
        {"cashbox", request.cashboxCode},
        {"rrn", request.rrn},
        {"tokenLength", request.scanData.size()},
    });
    return answer;
}

PaymentProcessingAnswer FakeProcessing::cancel(const PaymentProcessingRequest &request) {
    cancels.push_back(request);
    PaymentProcessingAnswer answer;
    answer.setSuccess(!request.rrn.isEmpty());
    answer.setMessage(tr::Tr("fakeCancel", "Отмена"));
    answer.setAdditionalInfo(
        QVariantMap{{"rrn", request.rrn}, {"sum", request.sum}, {"valutCode", request.valutCode}});
    return answer;
}

bool FakeProcessing::sendEnqueuedMessage(const QMap<QString, QVariant> &message) {
    messages.push_back(message);
    const QVariantMap payload = message.value("payload").toMap();
    // A missing key or a value of another type becomes an empty map or string through QVariant, so
    // it ends in false rather than in an error.
    return message.value("messagetype").toString() == "sendofddata" &&
           !payload.value("rrn").toString().isEmpty() &&
           !payload.value("fiscalData").toMap().value("qr").toString().isEmpty();
}

QMap<EPaymentProcessingInfo::MessageType, tr::Tr> FakeProcessing::getMessageInfo() const {
    return {
        {EPaymentProcessingInfo::Title, tr::Tr("fakeTitle", "Ввод токена")},
        {EPaymentProcessingInfo::Message, tr::Tr("fakePrompt", "Отсканируйте токен")},
        {EPaymentProcessingInfo::Error, tr::Tr("fakeError", "Ошибка считывания,\nповторите")},
    };
}

} // namespace tests::doubles
