/*
 * Checks the JSON description that pluginInfo builds from a plugin's metadata and its processing
 * object, and the picture part that imageInfo builds from a path. The fake processing supplies a
 * value for every member, the plain base class shows what remains when nothing is set, and a
 * broken picture shows the failure case.
 */
#include "fakeprocessing.h"
#include "plugininfo.h"
#include "testimage.h"
#include "version.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace poshost;

namespace {

using tests::doubles::FakeProcessing;

TEST(PluginInfo, ReportsTypesOptionsTextsImageAndMask) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("picture.png");
    // Width and height differ, so swapping them would be noticed.
    ASSERT_TRUE(writeTestPicture(picture, 45, 35));
    FakeProcessing processing;
    processing.setImagePath(picture);
    processing.setScanMask("[0-9]+");

    const QJsonObject info =
        pluginInfo(QJsonObject{{"IID", "FakePayment"}, {"className", "Fake"}}, processing);

    // The whole object is compared, so an extra member fails the test as a missing one does. The
    // keys of messages are the message types as numbers, written as text because JSON keys are
    // text.
    const QJsonObject expected{
        {"iid", "FakePayment"},
        {"className", "Fake"},
        {"paymentTypes", QJsonArray{1, 3}},
        {"cancelTypes", QJsonArray{1}},
        {"useTerminal", false},
        {"messages",
         QJsonObject{
             {"0", QJsonObject{{"id", "fakeTitle"}, {"ru", "Ввод токена"}}},
             {"1", QJsonObject{{"id", "fakePrompt"}, {"ru", "Отсканируйте токен"}}},
             {"2", QJsonObject{{"id", "fakeError"}, {"ru", "Ошибка считывания,\nповторите"}}},
         }},
        {"image",
         QJsonObject{{"path", picture}, {"width", 45}, {"height", 35}, {"hasAlpha", true}}},
        {"scanMask", "[0-9]+"},
        {"posHostVersion", posHostVersion()},
    };
    EXPECT_EQ(info, expected);
}

TEST(PluginInfo, BaseDefaultsGiveEmptyListsAndNoImage) {
    BasicPaymentProcessing processing;

    const QJsonObject info = pluginInfo(QJsonObject(), processing);

    // Empty lists are still present as arrays: a missing member would be undefined and would not
    // equal QJsonArray().
    EXPECT_EQ(info.value("paymentTypes"), QJsonArray());
    EXPECT_EQ(info.value("cancelTypes"), QJsonArray());
    EXPECT_EQ(info.value("useTerminal"), true);
    EXPECT_EQ(info.value("messages"), QJsonObject());
    EXPECT_EQ(info.value("scanMask"), ".*");
    // Without a picture the member keeps its full shape, with an empty path and zero sizes.
    EXPECT_EQ(info.value("image"),
              QJsonObject({{"path", ""}, {"width", 0}, {"height", 0}, {"hasAlpha", false}}));
}

TEST(ImageInfo, UnreadableFileHasNoSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing writes the buffered bytes out before imageInfo opens the same file.
    file.close();

    const QJsonObject info = imageInfo(path);

    // The path is reported even though the picture cannot be read, which tells this case from
    // having no picture.
    EXPECT_EQ(info.value("path"), path);
    EXPECT_EQ(info.value("width"), 0);
    EXPECT_EQ(info.value("height"), 0);
}

} // namespace
