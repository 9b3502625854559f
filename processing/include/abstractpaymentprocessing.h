/*
 * Declares the calls a host can make on a payment plugin: questions about what it serves, the
 * operations themselves, option switches, and texts and timings for the host's dialogs. Operations
 * return a PaymentProcessingAnswer by value and many take a PaymentProcessingRequest, so the
 * layout of these two types is also something host and plugin must agree on.
 * BasicPaymentProcessing implements every call, and a plugin overrides those it serves.
 */
#pragma once

#include "abstractdocument.h"
#include "paymentprocessinganswer.h"
#include "paymentprocessingrequest.h"
#include "processingenums.h"
#include "tr.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QtPlugin>

// The host drives a payment-processing plugin through this interface. The
// order of the operations is the binary contract with the host: never
// reorder, insert or remove one.
class AbstractPaymentProcessing {
public:
    virtual ~AbstractPaymentProcessing() = default;

    virtual void init() = 0;
    virtual bool isPaymentEnable(PaymentProcessingRequest::Type type) const = 0;
    virtual bool isPaymentEnable(const QSharedPointer<AbstractDocument> &document) const = 0;
    virtual bool isCancelEnable(PaymentProcessingRequest::Type type) const = 0;
    virtual bool isCheckTotalsEnable() const = 0;
    virtual bool isUsePaymentAsDiscount() const = 0;
    // The request's type matters here: a plugin may take a reversal through this call as well, as
    // ClickPass does.
    virtual PaymentProcessingAnswer payment(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer change(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer cancel(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer checkTotals(int number) = 0;
    virtual PaymentProcessingAnswer checkTotalsByMerchantId(const QString &merchantId) = 0;
    virtual PaymentProcessingAnswer printCopy(int number) = 0;
    virtual PaymentProcessingAnswer printReport() = 0;
    virtual PaymentProcessingAnswer printReportByMerchantId(const QString &merchantId) = 0;
    virtual PaymentProcessingAnswer printShortReport() = 0;
    virtual PaymentProcessingAnswer balance(const QString &cardNumber) = 0;
    virtual PaymentProcessingAnswer discountCard() = 0;
    virtual PaymentProcessingAnswer loyaltyCards(const QString &cardNumber) = 0;
    // The enum type picks the overload: EPaymentProcessingOption values are bits that can be
    // joined in one argument, processing::Option values are plain numbers taken one at a time.
    virtual bool checkOption(EPaymentProcessingOption::Option option) const = 0;
    virtual bool checkOption(processing::Option option) const = 0;
    virtual void setOption(EPaymentProcessingOption::Option option, bool enable) = 0;
    virtual void setOption(processing::Option option, bool enable) = 0;
    virtual void cancelCardRequest() = 0;
    virtual QMap<EPaymentProcessingInfo::MessageType, tr::Tr> getMessageInfo() const = 0;
    virtual QString getDialogScanMask() const = 0;
    virtual QString getDialogImagePath() const = 0;
    virtual PaymentProcessingAnswer testConnection() = 0;
    virtual PaymentProcessingAnswer demandPinCode() = 0;
    virtual PaymentProcessingAnswer demandQRCode(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer getPaymentByQRCodeStatus(const QString &id) = 0;
    virtual int getWaitPaymentByQRCodeDuration() const = 0;
    virtual int getWaitPaymentStatusDuration() const = 0;
    virtual int getStatusRequestsInterval() const = 0;
    virtual void cancelPaymentByQRCodeInQueue(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer
    paymentByQRCodeOnPinPad(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer
    cancelByQRCodeOnPinPad(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer paymentByBiometry(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer cancelByBiometry(const PaymentProcessingRequest &request) = 0;
    virtual PaymentProcessingAnswer
    paymentWithCashAdvance(const PaymentProcessingRequest &request) = 0;
    virtual void setProcessingDirectory(const QString &directory) = 0;
    virtual bool interruptPayment() = 0;
    virtual int getValutCodeForGetHashedCardNumber() const = 0;
    virtual PaymentProcessingAnswer getHashedCardNumber() = 0;
    // The map is free-form, so sender and plugin must agree on its keys; a plugin that does not
    // know the message returns false.
    virtual bool sendEnqueuedMessage(const QMap<QString, QVariant> &message) = 0;
    virtual bool useTerminal() const = 0;
};

// qobject_cast compares this identifier string, so host and plugin must be built with the same
// one. The macro below has to stand at global scope, and Q_INTERFACES in a plugin class depends on
// it.
#define AbstractPaymentProcessing_iid "NolvoPaymentProcessing/1.0"
Q_DECLARE_INTERFACE(AbstractPaymentProcessing, AbstractPaymentProcessing_iid)
