/*
 * Shows a window that takes a scanned token, checks it against the plugin's mask and then closes
 * or pays. The constructor fetches texts, mask and picture path from the plugin and lays out the
 * widgets; after that, a click on the accept button starts submitScan, which hands an accepted
 * scan to pay when the dialog was given a payment. pay keeps the plugin's answer for lastAnswer,
 * shows it through showStatus and then emits answered. A successful payment disables the field and
 * hides the accept button, so the dialog takes no second payment.
 */
#include "scandialog.h"

#include "requestfields.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

namespace poshost {

namespace {

// The #names are the object names set in buildLayout, and good is the property set in showStatus.
// If one side is renamed, the rule silently stops matching.
const char *const kStyleSheet = R"(
QDialog { background: #ffffff; }
QLabel#heading { color: #1c2833; font-size: 22px; font-weight: bold; }
QLabel#amount { color: #0d47a1; font-size: 20px; font-weight: bold; }
QLabel#prompt { color: #34495e; font-size: 15px; }
QLabel#status { font-size: 14px; padding: 8px; border-radius: 6px; }
QLabel#status[good="true"] { color: #1b5e20; background: #e8f5e9; }
QLabel#status[good="false"] { color: #b71c1c; background: #fdecea; }
QLineEdit { font-size: 16px; padding: 8px 10px; border: 2px solid #aab7c4;
            border-radius: 6px; background: #fbfcfd; }
QLineEdit:focus { border-color: #1e88e5; }
QPushButton { font-size: 14px; min-width: 120px; min-height: 34px; padding: 0 14px;
              border: 1px solid #aab7c4; border-radius: 6px; background: #f4f6f8; }
QPushButton:default { color: #ffffff; background: #1e88e5; border-color: #1565c0; }
)";

// A key that is not in the map yields a default-constructed Tr, so the lookup itself needs no
// check.
QString messageText(const QMap<EPaymentProcessingInfo::MessageType, tr::Tr> &messages,
                    EPaymentProcessingInfo::MessageType key) {
    return messages.value(key).ru();
}

// A label with empty text stays hidden and takes no room in the layout. The status label starts
// out this way until showStatus reveals it.
QLabel *makeLabel(const QString &objectName, const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setVisible(!text.isEmpty());
    return label;
}

} // namespace

// The sum is widened first because the magnitude of the smallest qint32 does not fit a qint32. The
// sign is written separately since integer division would lose it: -5 gives 0 and 5, shown as
// "-0.05", and 12345 gives "123.45".
QString formatMinorUnits(qint32 sum) {
    const qint64 value = sum;
    const qint64 magnitude = std::llabs(value);
    return QString("%1%2.%3")
        .arg(value < 0 ? "-" : "")
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QChar('0'));
}

ScanDialog::ScanDialog(AbstractPaymentProcessing &processing, std::optional<DialogPayment> payment,
                       QWidget *parent)
    : QDialog(parent)
    , processing(processing)
    , payment(std::move(payment))
    , mask(processing.getDialogScanMask())
    , errorText(messageText(processing.getMessageInfo(), EPaymentProcessingInfo::Error)) {
    // In this body the name payment means the constructor's parameter, already moved from.
    // buildLayout reads the member, so code that needs the payment belongs there.
    const auto messages = processing.getMessageInfo();
    const QString title = messageText(messages, EPaymentProcessingInfo::Title);
    setWindowTitle(title);
    setStyleSheet(kStyleSheet);
    buildLayout(title, messageText(messages, EPaymentProcessingInfo::Message),
                processing.getDialogImagePath());
}

void ScanDialog::buildLayout(const QString &title, const QString &prompt,
                             const QString &imagePath) {
    // The widgets are created without a parent. Adding them to this layout makes the dialog their
    // owner, so the member pointers must not be deleted.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(14);

    layout->addWidget(makeLabel("heading", title));
    if (payment)
        layout->addWidget(makeLabel("amount", "К оплате: " + formatMinorUnits(payment->sum)));

    // A path that cannot be loaded gives a null pixmap, and the dialog then goes without a
    // picture.
    const QPixmap picture(imagePath);
    if (!picture.isNull()) {
        auto *pictureLabel = new QLabel;
        pictureLabel->setObjectName("picture");
        pictureLabel->setPixmap(picture);
        pictureLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(pictureLabel);
    }

    layout->addWidget(makeLabel("prompt", prompt));

    scanField = new QLineEdit;
    scanField->setObjectName("scanField");
    scanField->setPlaceholderText("Ожидание сканирования…");
    scanField->setMinimumWidth(420);
    layout->addWidget(scanField);

    statusLabel = makeLabel("status", QString());
    layout->addWidget(statusLabel);

    auto *buttons = new QDialogButtonBox;
    acceptButton =
        buttons->addButton(payment ? "Оплатить" : "Принять", QDialogButtonBox::AcceptRole);
    acceptButton->setObjectName("acceptButton");
    acceptButton->setDefault(true);
    closeButton = buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    closeButton->setObjectName("closeButton");
    // An auto-default button becomes the default while it has the focus, so Enter would then
    // cancel the dialog.
    closeButton->setAutoDefault(false);
    layout->addSpacing(4);
    layout->addWidget(buttons);

    // The scanner ends with Enter, which the dialog hands to the default
    // button; the scan, not the button, decides whether the dialog closes.
    connect(acceptButton, &QPushButton::clicked, this, &ScanDialog::submitScan);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    scanField->setFocus();
}

void ScanDialog::submitScan() {
    const QString scanned = scanField->text();
    if (!mask.accepts(scanned)) {
        showStatus(errorText, false);
        // The rejected text stays visible but selected, so the next scan replaces it rather than
        // being appended.
        scanField->selectAll();
        return;
    }
    if (!payment) {
        accept();
        return;
    }
    pay(scanned);
}

// Needs payment to be set, which submitScan has checked. Currency and type keep the defaults of
// RequestFields.
void ScanDialog::pay(const QString &token) {
    RequestFields fields;
    fields.sum = payment->sum;
    fields.cashbox = payment->cashbox;
    fields.token = token;
    answer = processing.payment(makePaymentRequest(fields));
    // Cleared after success and failure alike, so a retry starts from an empty field.
    scanField->clear();

    const QString message = answer->getMessage().ru();
    if (answer->isSuccess()) {
        showStatus(message.isEmpty() ? "Оплата проведена" : message, true);
        scanField->setEnabled(false);
        acceptButton->hide();
        closeButton->setText("Закрыть");
        // The next Enter now closes the dialog. The button still calls reject, so the dialog's
        // result is Rejected even after a successful payment; the outcome has to be taken from
        // lastAnswer or answered.
        closeButton->setDefault(true);
        closeButton->setFocus();
    } else {
        showStatus(message.isEmpty() ? "Оплата не проведена" : message, false);
    }
    emit answered(*answer);
}

void ScanDialog::showStatus(const QString &text, bool good) {
    statusLabel->setText(text);
    statusLabel->setProperty("good", good);
    // The style sheet selects on the property; it has to be applied again.
    statusLabel->style()->unpolish(statusLabel);
    statusLabel->style()->polish(statusLabel);
    statusLabel->setVisible(true);
}

} // namespace poshost
