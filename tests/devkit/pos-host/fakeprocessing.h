/*
 * Gives tests a payment processing whose answers follow from the request, the terminal id set on
 * it and the number of payments so far. A payment, cancel or queued message is first stored in its
 * public vector and then judged, so refused ones are recorded too. The setters fill what later
 * answers and the scan dialog's getters return, and must therefore be called before the call that
 * should show the value.
 */
#pragma once

#include "basicpaymentprocessing.h"

#include <QJsonValue>
#include <QVariantMap>

#include <vector>

// A processing with fixed, easy to check behaviour: a payment succeeds when
// its sum is positive, a cancel when it names an rrn, a queued message is
// delivered when it is fiscal data with an rrn and a QR text. It records
// what it was asked and never repeats the token in what it answers.
class FakeProcessing : public BasicPaymentProcessing {
public:
    // In numbers the payment types are 1 and 3 and the cancel type is 1, as pluginInfo reports
    // them. WithoutTerminal comes out there as useTerminal false.
    FakeProcessing() {
        paymentTypes = {PaymentProcessingRequest::Payment, PaymentProcessingRequest::Reversal};
        cancelTypes = {PaymentProcessingRequest::Payment};
        setOption(EPaymentProcessingOption::WithoutTerminal, true);
    }

    void setImagePath(const QString &path) { dialogImagePath = path; }
    void setScanMask(const QString &mask) { scanMask = mask; }
    void setTerminalId(const QString &id) { terminalId = id; }

    PaymentProcessingAnswer payment(const PaymentProcessingRequest &request) override {
        // Stored before the rrn is built, because the rrn takes its number from the size: the
        // first payment gives fake-1. A refused payment counts as well, so one refused and then
        // one paid gives fake-2.
        payments.push_back(request);
        PaymentProcessingAnswer answer;
        const bool paid = request.sum > 0;
        answer.setSuccess(paid);
        answer.setCode(paid ? 0 : 42);
        answer.setMessage(paid ? tr::Tr("fakePaid", "Оплачено, спасибо")
                               : tr::Tr("fakeRefused", "Сумма должна быть больше нуля"));
        answer.setRRN(paid ? QString("fake-%1").arg(payments.size()) : QString());
        answer.setTerminalId(terminalId);
        answer.setPaymentMethod(PaymentMethodElectronic);
        // The undefined phone value is there to be converted: it has to reach the printed answer
        // as null. Of the token only its length is given.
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

    PaymentProcessingAnswer cancel(const PaymentProcessingRequest &request) override {
        cancels.push_back(request);
        PaymentProcessingAnswer answer;
        // Only the rrn decides. The sum is passed back unchecked, and no code is set in either
        // case.
        answer.setSuccess(!request.rrn.isEmpty());
        answer.setMessage(tr::Tr("fakeCancel", "Отмена"));
        answer.setAdditionalInfo(QVariantMap{
            {"rrn", request.rrn}, {"sum", request.sum}, {"valutCode", request.valutCode}});
        return answer;
    }

    bool sendEnqueuedMessage(const QMap<QString, QVariant> &message) override {
        messages.push_back(message);
        // Missing members do no harm: an absent key gives an invalid QVariant, which converts to
        // an empty map or text. A message without fiscalData thus ends at an empty qr and returns
        // false.
        const QVariantMap payload = message.value("payload").toMap();
        return message.value("messagetype").toString() == "sendofddata" &&
               !payload.value("rrn").toString().isEmpty() &&
               !payload.value("fiscalData").toMap().value("qr").toString().isEmpty();
    }

    QMap<EPaymentProcessingInfo::MessageType, tr::Tr> getMessageInfo() const override {
        return {
            {EPaymentProcessingInfo::Title, tr::Tr("fakeTitle", "Ввод токена")},
            {EPaymentProcessingInfo::Message, tr::Tr("fakePrompt", "Отсканируйте токен")},
            {EPaymentProcessingInfo::Error, tr::Tr("fakeError", "Ошибка считывания,\nповторите")},
        };
    }

    QString getDialogScanMask() const override { return scanMask; }

    std::vector<PaymentProcessingRequest> payments;
    std::vector<PaymentProcessingRequest> cancels;
    std::vector<QVariantMap> messages;

private:
    QString scanMask = ".*";
    QString terminalId;
};
