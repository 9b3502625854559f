/*
 * Tests the built plugin as a library: its metadata, the object it creates, casts by name and the
 * picture compiled into it. The fixture has loaded the library before a test begins, but the
 * object is created on the first call for an instance. Some tests go through QPluginLoader and the
 * host interface, while others resolve exported functions and call them directly. Tests of
 * settings write the file first and then ask for the object, because it reads them when it is
 * created.
 */
#include "abstractpaymentprocessing.h"
#include "basicpaymentprocessing.h"
#include "capabilities.h"
#include "pluginfixture.h"
#include "qtprinters.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QLibrary>
#include <QPointer>
#include <QVersionNumber>

namespace {

using Loader = PluginFixture;

TEST_F(Loader, MetadataNamesThePluginAndItsClass) {
    const QJsonObject metaData = loader.metaData();
    EXPECT_EQ(metaData.value("IID").toString(), "ClickPass");
    EXPECT_EQ(metaData.value("className").toString(), "ClickPass");
    EXPECT_TRUE(metaData.value("MetaData").toObject().isEmpty());
    // The record carries the Qt version the library was built with: a Qt 5,
    // and the one this process runs, which Qt's loader insists on.
    const int version = metaData.value("version").toInt(-1);
    EXPECT_GE(version, 0x050000);
    EXPECT_LT(version, 0x060000);
    const QVersionNumber running = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    // The version is packed one byte per part: 0x050000 gives major 5 from the upper bits and
    // minor 0 from the middle byte. The lowest byte, the patch level, is not compared.
    EXPECT_EQ(version >> 16, running.majorVersion());
    EXPECT_EQ((version >> 8) & 0xFF, running.minorVersion());
}

TEST_F(Loader, InstanceCastsToTheHostInterface) {
    QObject *object = loader.instance();
    ASSERT_NE(object, nullptr);
    AbstractPaymentProcessing *processing = qobject_cast<AbstractPaymentProcessing *>(object);
    ASSERT_NE(processing, nullptr);
    // The pointers are compared as void because the processing part lies at another address than
    // the QObject. The cast by interface id must return that inner address.
    EXPECT_EQ(static_cast<void *>(processing), object->qt_metacast("NolvoPaymentProcessing/1.0"));
    EXPECT_EQ(processing->getDialogImagePath(), ":/clickpass/scan_token.png");
}

TEST_F(Loader, InstanceFunctionKeepsOneObject) {
    // This is the exported function that Qt's own loader calls, so the test can ask for the object
    // without the loader in between.
    const InstanceFunction instance = instanceFunction();
    ASSERT_NE(instance, nullptr);
    QObject *first = instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instance(), first);
    // The loader and the direct call must share one object, or the host could end up with two sets
    // of state.
    EXPECT_EQ(loader.instance(), first);
}

TEST_F(Loader, DeletedObjectIsReplacedByOneThatReadsTheSettingsAgain) {
    writeSettings("[Main]\nconfirmMode=false\n");
    const InstanceFunction instance = instanceFunction();
    ASSERT_NE(instance, nullptr);
    // QPointer becomes null when its object is destroyed, which lets the test confirm the deletion
    // below without touching freed memory.
    QPointer<QObject> first = instance();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(confirmModeLines(), QStringList({"Режим подтверждения: выключен"}));

    delete first.data();
    ASSERT_TRUE(first.isNull());
    // The new settings have to be in place before the next instance() call, since that call
    // creates the object that reads them.
    writeSettings("[Main]\nconfirmMode=true\n");
    // Drops the first object's log line, so the list checked below holds the second object's line
    // alone.
    capture.clear();

    QObject *second = instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(confirmModeLines(), QStringList({"Режим подтверждения: включен"}));
    EXPECT_EQ(instance(), second);
    // The loader must follow to the new object and not return the deleted one.
    EXPECT_EQ(loader.instance(), second);
    EXPECT_NE(qobject_cast<AbstractPaymentProcessing *>(second), nullptr);
}

TEST_F(Loader, MetacastAnswersByExactName) {
    QObject *object = loader.instance();
    ASSERT_NE(object, nullptr);
    void *const self = object;
    // QObject comes first, so the processing part sits right after it.
    void *const processingPart = reinterpret_cast<char *>(object) + sizeof(QObject);
    // The table below relies on the address computed from sizeof(QObject), so the layout is
    // confirmed here first.
    ASSERT_EQ(static_cast<void *>(qobject_cast<AbstractPaymentProcessing *>(object)),
              processingPart);

    // A name must match in full: case, a trailing space, the version number and the namespace all
    // count. The C++ name AbstractPaymentProcessing is refused although the qobject_cast above
    // works, because for an interface that cast looks up the declared id, here
    // "NolvoPaymentProcessing/1.0".
    const struct {
        const char *name;
        void *expected;
    } table[] = {
        {nullptr, nullptr},
        {"clickpass::ClickPass", self},
        {"BasicPaymentProcessing", processingPart},
        {"NolvoPaymentProcessing/1.0", processingPart},
        {"QObject", self},
        {"AbstractPaymentProcessing", nullptr},
        {"ClickPass", nullptr},
        {"clickpass::clickpass", nullptr},
        {"NolvoPaymentProcessing/1.0 ", nullptr},
        {"NolvoPaymentProcessing/1.1", nullptr},
        {"", nullptr},
    };
    for (const auto &row : table)
        EXPECT_EQ(object->qt_metacast(row.name), row.expected) << (row.name ? row.name : "null");
}

TEST_F(Loader, NormalObjectReportsItsCapabilities) {
    auto *processing = qobject_cast<AbstractPaymentProcessing *>(loader.instance());
    ASSERT_NE(processing, nullptr);
    expectClickPassTypes(*processing);
    expectClickPassOptions(*processing);
    EXPECT_EQ(processing->getDialogScanMask(), ".*");
    EXPECT_EQ(processing->getMessageInfo().size(), 3);
}

TEST_F(Loader, UnservedOperationsAnswerWithTheBaseDefaults) {
    auto *processing = qobject_cast<AbstractPaymentProcessing *>(loader.instance());
    ASSERT_NE(processing, nullptr);
    const PaymentProcessingAnswer answer = processing->printReport();
    EXPECT_FALSE(answer.isSuccess());
    // The id shows which default answer was given, independent of the text.
    EXPECT_EQ(answer.getMessage().id(), "basicPaymentProcessingPrintReport");
    EXPECT_FALSE(processing->interruptPayment());
}

TEST_F(Loader, PictureIsCompiledIn) {
    QFile file(":/clickpass/scan_token.png");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PNG file begins with these eight fixed bytes, so this proves the content and not just the
    // file name.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG\r\n\x1a\n"));
    file.close();

    QImageReader reader(":/clickpass/scan_token.png");
    EXPECT_EQ(reader.format(), "png");
    // The size is read from the image header, before read() decodes the pixels.
    EXPECT_EQ(reader.size(), QSize(453, 350));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_TRUE(image.hasAlphaChannel());
}

TEST_F(Loader, ResourceFunctionsAnswerOne) {
    // Refers to the library file that the fixture has already loaded, so the functions act on the
    // resources registered in this process.
    QLibrary library(loader.fileName());
    using ResourceFunction = int (*)();
    // rcc writes them as C++ functions, so they are exported under mangled names.
    const auto init =
        reinterpret_cast<ResourceFunction>(library.resolve("_Z24qInitResources_clickpassv"));
    const auto cleanup =
        reinterpret_cast<ResourceFunction>(library.resolve("_Z27qCleanupResources_clickpassv"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(cleanup, nullptr);
    const char *const picture = ":/clickpass/scan_token.png";
    ASSERT_TRUE(QFile::exists(picture));
    // The return value alone proves little, so the picture must also disappear after cleanup and
    // come back after init. Calling init last also leaves the resources registered again for the
    // unload in TearDown().
    EXPECT_EQ(cleanup(), 1);
    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_EQ(init(), 1);
    EXPECT_TRUE(QFile::exists(picture));
}

} // namespace
