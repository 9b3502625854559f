#pragma once

#include "abstractpaymentprocessing.h"
#include "scanmask.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace poshost {

// Amount and cash register of the payment that a scanned token pays.
struct DialogPayment {
    qint32 sum = 0;
    QString cashbox;
};

// Shows amounts in minor units with two decimals, without rounding.
QString formatMinorUnits(qint32 sum);

// The token scan dialog as the cash register shows it, built from the
// plugin's texts, picture and scan mask. Without a payment, an accepted scan
// closes the dialog; with one, the scan pays and the answer is shown.
class ScanDialog : public QDialog {
    Q_OBJECT

public:
    ScanDialog(AbstractPaymentProcessing &processing, std::optional<DialogPayment> payment,
               QWidget *parent = nullptr);

    std::optional<PaymentProcessingAnswer> lastAnswer() const { return answer; }

signals:
    void answered(const PaymentProcessingAnswer &answer);

private:
    void buildLayout(const QString &title, const QString &prompt, const QString &imagePath);
    void submitScan();
    void pay(const QString &token);
    void showStatus(const QString &text, bool good);

    AbstractPaymentProcessing &processing;
    const std::optional<DialogPayment> payment;
    const ScanMask mask;
    const QString errorText;
    QLineEdit *scanField = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *acceptButton = nullptr;
    QPushButton *closeButton = nullptr;
    std::optional<PaymentProcessingAnswer> answer;
};

} // namespace poshost
