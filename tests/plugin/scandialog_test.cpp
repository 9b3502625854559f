/*
 * Checks the texts, picture and scan mask that the processing object offers for its token scanning
 * dialog. No client is set in these tests, so the values must be available without one.
 */
#include "clickpass.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

using MessageType = EPaymentProcessingInfo::MessageType;

TEST(ScanDialog, TextsByRole) {
    const clickpass::ClickPass processing{utils::ForMock()};
    const QMap<MessageType, tr::Tr> texts = processing.getMessageInfo();
    ASSERT_EQ(texts.size(), 3);
    // QMap keeps its keys sorted, so the roles come out as 0, 1, 2 whatever order they were added
    // in.
    EXPECT_EQ(texts.keys(), QList<MessageType>({MessageType(0), MessageType(1), MessageType(2)}));
    EXPECT_EQ(texts.value(MessageType(0)), tr::Tr("clickPassScanTitle", "Ввод токена Click Pass"));
    EXPECT_EQ(texts.value(MessageType(1)),
              tr::Tr("clickPassScanMessage", "Отсканируйте токен Click Pass"));
    EXPECT_EQ(texts.value(MessageType(2)),
              tr::Tr("clickPassScanError",
                     "Ошибка считывания токена Click Pass,\nповторите сканирование"));
    // A second call must give the same texts as the first.
    EXPECT_EQ(processing.getMessageInfo(), texts);
}

TEST(ScanDialog, ErrorTextBreaksOnceAfterTheComma) {
    const clickpass::ClickPass processing{utils::ForMock()};
    const QString text = processing.getMessageInfo().value(MessageType(2)).ru();
    EXPECT_EQ(text.count('\n'), 1);
    // Comparing the parts shows that the comma ends the first line and that the second starts
    // without a space.
    EXPECT_EQ(text.split('\n'),
              QStringList({"Ошибка считывания токена Click Pass,", "повторите сканирование"}));
}

TEST(ScanDialog, PictureAndMask) {
    const clickpass::ClickPass processing{utils::ForMock()};
    EXPECT_EQ(processing.getDialogImagePath(), ":/clickpass/scan_token.png");
    // The mask is a regular expression that accepts whatever characters the scanned line holds.
    EXPECT_EQ(processing.getDialogScanMask(), ".*");
}

} // namespace
