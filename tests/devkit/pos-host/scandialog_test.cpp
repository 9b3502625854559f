/*
 * Drives the scan dialog as a cashier would, against a fake processing that records the payments
 * it gets. A scan is typed into the field and ended with Return; the mask then refuses it, or it
 * closes the dialog, or it starts a payment when the dialog was opened with one. The checks read
 * the visible labels, the dialog result and the recorded payments. The last part covers the
 * formatting of amounts in minor units.
 */
#include "fakeprocessing.h"
#include "rowname.h"
#include "scandialog.h"
#include "testimage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace poshost;

namespace {

using tests::doubles::FakeProcessing;

class ScanDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<ScanDialog> open(std::optional<DialogPayment> payment = std::nullopt) {
        auto dialog = std::make_unique<ScanDialog>(processing, payment);
        // Needed before any label is read: labelText gives an empty string for a label that is not
        // visible.
        dialog->show();
        return dialog;
    }

    static QString labelText(const ScanDialog &dialog, const char *name) {
        const auto *label = dialog.findChild<QLabel *>(name);
        // A missing or hidden label gives an empty string too, so a check for "" also passes when
        // the label is not there at all.
        return label && label->isVisible() ? label->text() : QString();
    }

    static void scan(ScanDialog &dialog, const QString &text) {
        auto *field = dialog.findChild<QLineEdit *>("scanField");
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Replaces what an earlier scan left in the field, so one dialog can take several inputs
        // in a row.
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    FakeProcessing processing;
};

TEST_F(ScanDialogTest, ShowsTitlePictureAndPromptOfThePlugin) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.png");
    ASSERT_TRUE(writeTestPicture(picture, 120, 90));
    processing.setImagePath(picture);

    const auto dialog = open();

    EXPECT_EQ(dialog->windowTitle(), "Ввод токена");
    EXPECT_EQ(labelText(*dialog, "heading"), "Ввод токена");
    EXPECT_EQ(labelText(*dialog, "prompt"), "Отсканируйте токен");
    EXPECT_EQ(labelText(*dialog, "status"), "");
    const auto *pictureLabel = dialog->findChild<QLabel *>("picture");
    ASSERT_NE(pictureLabel, nullptr);
    EXPECT_EQ(pictureLabel->pixmap(Qt::ReturnByValue).size(), QSize(120, 90));
}

TEST_F(ScanDialogTest, InputTheMaskRefusesShowsTheErrorText) {
    processing.setScanMask("[0-9]{4}");
    const auto dialog = open();

    // One input for each way to miss the mask: a letter, a digit too many, nothing at all, and a
    // leading space. The mask must match the whole text, and the text is not trimmed first.
    for (const char *input : {"12a4", "12345", "", " 1234"}) {
        scan(*dialog, input);
        EXPECT_EQ(labelText(*dialog, "status"), "Ошибка считывания,\nповторите") << input;
        // Rejected is also the initial result of a QDialog, so this shows that the dialog was not
        // accepted, not that it was closed.
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << input;
    }
}

TEST_F(ScanDialogTest, InvalidMaskAcceptsNothing) {
    processing.setScanMask("([");
    const auto dialog = open();
    scan(*dialog, "anything");
    EXPECT_EQ(labelText(*dialog, "status"), "Ошибка считывания,\nповторите");
}

TEST_F(ScanDialogTest, AcceptedScanWithoutPaymentClosesTheDialog) {
    processing.setScanMask("[0-9]{4}");
    const auto dialog = open();

    scan(*dialog, "1234");

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(processing.payments.empty());
}

TEST_F(ScanDialogTest, AcceptedScanPaysOnceAndShowsTheAnswer) {
    // The sum is in minor units: 12345 is shown as 123.45 and passed on as 12345.
    const auto dialog = open(DialogPayment{12345, "K-2"});
    QSignalSpy answered(dialog.get(), &ScanDialog::answered);
    EXPECT_EQ(labelText(*dialog, "amount"), "К оплате: 123.45");

    scan(*dialog, "token-1");

    ASSERT_EQ(processing.payments.size(), 1u);
    const PaymentProcessingRequest &request = processing.payments.front();
    EXPECT_EQ(request.type, PaymentProcessingRequest::Payment);
    EXPECT_EQ(request.sum, 12345);
    EXPECT_EQ(request.cashboxCode, "K-2");
    EXPECT_EQ(request.scanData, "token-1");
    EXPECT_EQ(answered.count(), 1);
    EXPECT_EQ(labelText(*dialog, "status"), "Оплачено, спасибо");
    ASSERT_TRUE(dialog->lastAnswer().has_value());
    EXPECT_TRUE(dialog->lastAnswer()->isSuccess());
    // With the field disabled after a success, a further scan cannot pay a second time.
    EXPECT_FALSE(dialog->findChild<QLineEdit *>("scanField")->isEnabled());
}

TEST_F(ScanDialogTest, FailedPaymentShowsTheMessageAndAllowsAnotherScan) {
    // A sum of zero makes the fake refuse the payment, which still counts as recorded: two scans
    // give two entries below.
    const auto dialog = open(DialogPayment{0, "K-2"});

    scan(*dialog, "token-1");

    EXPECT_EQ(labelText(*dialog, "status"), "Сумма должна быть больше нуля");
    auto *field = dialog->findChild<QLineEdit *>("scanField");
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(field->text().isEmpty());
    scan(*dialog, "token-2");
    EXPECT_EQ(processing.payments.size(), 2u);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ScanDialogTest, RefusedScanDoesNotPay) {
    processing.setScanMask("[0-9]+");
    const auto dialog = open(DialogPayment{100, "K"});
    scan(*dialog, "abc");
    EXPECT_TRUE(processing.payments.empty());
}

struct AmountCase {
    qint32 sum;
    const char *text;

    // GoogleTest allows no minus sign in a test name, so the sum cannot serve as the row name as
    // it stands.
    std::string name() const { return sumRowName(sum); }
};

void PrintTo(const AmountCase &testCase, std::ostream *os) {
    *os << testCase.sum;
}

class AmountText : public ::testing::TestWithParam<AmountCase> {};

// Two rows are easy to break: -1 must keep its sign although -1 / 100 is 0, and the smallest
// qint32 has no positive counterpart in that type, so negating it would overflow.
TEST_P(AmountText, HasTwoDecimalsWithoutRounding) {
    EXPECT_EQ(formatMinorUnits(GetParam().sum), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountText,
    ::testing::Values(AmountCase{12345, "123.45"}, AmountCase{5, "0.05"}, AmountCase{0, "0.00"},
                      AmountCase{-500, "-5.00"}, AmountCase{-1, "-0.01"},
                      AmountCase{std::numeric_limits<qint32>::max(), "21474836.47"},
                      AmountCase{std::numeric_limits<qint32>::min(), "-21474836.48"}),
    RowName());

} // namespace
