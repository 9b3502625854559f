#pragma once

#include "basicpaymentprocessing.h"

#include <QVariantMap>

#include <vector>

namespace tests::doubles {

// A processing with fixed, easy to check behaviour: a payment succeeds when
// its sum is positive, a cancel when it names an rrn, a queued message is
// delivered when it is fiscal data with an rrn and a QR text. It records
// what it was asked and never repeats the token in what it answers.
class FakeProcessing : public BasicPaymentProcessing {
public:
    FakeProcessing();

    void setImagePath(const QString &path) { dialogImagePath = path; }
    void setScanMask(const QString &mask) { scanMask = mask; }
    void setTerminalId(const QString &id) { terminalId = id; }

    PaymentProcessingAnswer payment(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer cancel(const PaymentProcessingRequest &request) override;
    bool sendEnqueuedMessage(const QMap<QString, QVariant> &message) override;
    QMap<EPaymentProcessingInfo::MessageType, tr::Tr> getMessageInfo() const override;
    QString getDialogScanMask() const override { return scanMask; }

    std::vector<PaymentProcessingRequest> payments;
    std::vector<PaymentProcessingRequest> cancels;
    std::vector<QVariantMap> messages;

private:
    QString scanMask = ".*";
    QString terminalId;
};

} // namespace tests::doubles
