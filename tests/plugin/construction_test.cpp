/*
 * Checks what constructing a ClickPass object does: the types and options it declares, and the
 * settings it reads, seen through the log lines captured meanwhile. The fixture sets up the store
 * and the capture before a test body creates the object, so lines from the constructor are caught
 * too.
 */
#include "capabilities.h"
#include "clickpass.h"
#include "clickpassversion.h"
#include "logcapture.h"
#include "qtprinters.h"
#include "scopedsettingsstore.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Settings come from an empty till store, so the client keeps its defaults.
class Construction : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Declaration order matters: the store takes the path of root, and the capture must be
    // listening before any object is made.
    QTemporaryDir root;
    ScopedSettingsStore store{root.path()};
    LogCapture capture;
};

TEST_F(Construction, NormalObjectDeclaresTypesAndOptionsAndReadsSettings) {
    const clickpass::ClickPass processing;
    expectClickPassTypes(processing);
    expectClickPassOptions(processing);
    // The store is empty, so the mode reported as on is the default.
    EXPECT_EQ(capture.messages("clickpass").filter(QRegularExpression("^Режим подтверждения: ")),
              QStringList({"Режим подтверждения: включен"}));
    EXPECT_EQ(capture.messages("clickpassprocessing"),
              QStringList({"Плагин Click Pass, версия " CLICKPASS_BUILD_VERSION}));
}

// A log tells which build took its payments from its very first line.
TEST_F(Construction, FirstLineOfAllNamesTheBuild) {
    const clickpass::ClickPass processing;
    ASSERT_FALSE(capture.events.empty());
    const Log4Qt::LoggingEvent &first = capture.events.front();
    EXPECT_EQ(first.loggerName, "clickpassprocessing");
    EXPECT_EQ(first.level.toInt(), Log4Qt::Level::INFO_INT);
    EXPECT_EQ(first.message, "Плагин Click Pass, версия " CLICKPASS_BUILD_VERSION);
}

TEST_F(Construction, ObjectForASubstituteHasTheTypesButNoOptionsAndNoClient) {
    const clickpass::ClickPass processing{utils::ForMock()};
    expectClickPassTypes(processing);
    expectNoOptions(processing);
    // The normal constructor logs under two loggers, so an empty log shows that neither the
    // version line nor the settings report was written.
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST_F(Construction, HostInitDoesNotReadTheSettingsAgain) {
    clickpass::ClickPass processing;
    // Drops the constructor's own lines, so that what remains can come only from init().
    capture.clear();
    processing.init();
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST_F(Construction, MetaObjectNamesTheQualifiedClass) {
    const clickpass::ClickPass processing{utils::ForMock()};
    EXPECT_STREQ(processing.metaObject()->className(), "clickpass::ClickPass");
    // These counts include inherited members, so equality with QObject means the class adds no
    // signals, slots, invokable methods or properties.
    EXPECT_EQ(processing.metaObject()->methodCount(), QObject::staticMetaObject.methodCount());
    EXPECT_EQ(processing.metaObject()->propertyCount(), QObject::staticMetaObject.propertyCount());
}

} // namespace
