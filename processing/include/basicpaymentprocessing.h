/*
 * Holds the state behind the default answers: two kinds of options, the request types accepted for
 * payment and cancellation, dialog and timing values, and the time of the last operation. The
 * defaults read that state or refuse, so a derived class can change several answers by filling
 * protected fields instead of overriding. To keep a pause between operations, it calls
 * setLastOperationTime() after one and waitBeforeNextOperation() ahead of the next.
 */
#pragma once

#include "abstractpaymentprocessing.h"

#include <QString>

#include <ctime>
#include <set>

// Gives every host operation a default, so that a concrete processing
// overrides only what it serves and fills the type sets and options.
class BasicPaymentProcessing : public AbstractPaymentProcessing {
public:
    BasicPaymentProcessing();
    ~BasicPaymentProcessing() override;

    void init() override;
    // Overriding one overload in a derived class hides the other for calls made on that class;
    // calls through the interface still find both. The same holds for checkOption() and
    // setOption().
    bool isPaymentEnable(PaymentProcessingRequest::Type type) const override;
    bool isPaymentEnable(const QSharedPointer<AbstractDocument> &document) const override;
    bool isCancelEnable(PaymentProcessingRequest::Type type) const override;
    bool isCheckTotalsEnable() const override;
    bool isUsePaymentAsDiscount() const override;
    PaymentProcessingAnswer payment(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer change(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer cancel(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer checkTotals(int number) override;
    PaymentProcessingAnswer checkTotalsByMerchantId(const QString &merchantId) override;
    PaymentProcessingAnswer printCopy(int number) override;
    PaymentProcessingAnswer printReport() override;
    PaymentProcessingAnswer printReportByMerchantId(const QString &merchantId) override;
    PaymentProcessingAnswer printShortReport() override;
    PaymentProcessingAnswer balance(const QString &cardNumber) override;
    PaymentProcessingAnswer discountCard() override;
    PaymentProcessingAnswer loyaltyCards(const QString &cardNumber) override;
    bool checkOption(EPaymentProcessingOption::Option option) const override;
    bool checkOption(processing::Option option) const override;
    void setOption(EPaymentProcessingOption::Option option, bool enable) override;
    void setOption(processing::Option option, bool enable) override;
    void cancelCardRequest() override;
    QMap<EPaymentProcessingInfo::MessageType, tr::Tr> getMessageInfo() const override;
    QString getDialogScanMask() const override;
    QString getDialogImagePath() const override;
    PaymentProcessingAnswer testConnection() override;
    PaymentProcessingAnswer demandPinCode() override;
    PaymentProcessingAnswer demandQRCode(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer getPaymentByQRCodeStatus(const QString &id) override;
    int getWaitPaymentByQRCodeDuration() const override;
    int getWaitPaymentStatusDuration() const override;
    int getStatusRequestsInterval() const override;
    void cancelPaymentByQRCodeInQueue(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer
    paymentByQRCodeOnPinPad(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer
    cancelByQRCodeOnPinPad(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer paymentByBiometry(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer cancelByBiometry(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer
    paymentWithCashAdvance(const PaymentProcessingRequest &request) override;
    void setProcessingDirectory(const QString &directory) override;
    bool interruptPayment() override;
    int getValutCodeForGetHashedCardNumber() const override;
    PaymentProcessingAnswer getHashedCardNumber() override;
    bool sendEnqueuedMessage(const QMap<QString, QVariant> &message) override;
    bool useTerminal() const override;

protected:
    // Builds an answer that carries the message and otherwise keeps the defaults of
    // PaymentProcessingAnswer.
    PaymentProcessingAnswer makeResult(const tr::Tr &message);
    // Blocks until `seconds` have passed since setLastOperationTime().
    void waitBeforeNextOperation(int seconds) const;
    // Reads the same monotonic clock as waitBeforeNextOperation(); the two must stay on one clock,
    // or the difference between their times means nothing.
    void setLastOperationTime();
    // Microseconds still to wait at `now` for `seconds` to pass since `last`.
    static qint64 microsecondsToWait(int seconds, const timespec &last, const timespec &now);

    // Combined bits, empty at first, which makes useTerminal() true until WithoutTerminal is set.
    EPaymentProcessingOption::Options options;
    // A set instead of bits, since these options are plain numbers: 5 as a mask would mean two
    // bits.
    std::set<processing::Option> processingOptions;
    // Zero seconds means that no operation has been recorded, and then nothing is waited for.
    timespec lastOperationTime;
    QString processingDirectory;
    // Types that payment() may be called with; a type not inserted is reported as disabled.
    std::set<PaymentProcessingRequest::Type> paymentTypes;
    std::set<PaymentProcessingRequest::Type> cancelTypes;
    // Also answers getWaitPaymentStatusDuration() unless a derived class overrides that.
    int waitPaymentByQRCodeDuration;
    int statusRequestsInterval;
    QString dialogImagePath;
    QString paySystemsDirectory;
};
