#include "loadedlibrary.h"

#include "e2e.h"

#include "abstractpaymentprocessing.h"
#include "log4qt/logmanager.h"
#include "scopedsettingsstore.h"
#include "tokenpayment.h"

#include <QFile>
#include <QPluginLoader>
#include <QPointer>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define CLICKPASS_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLICKPASS_LEAK_CHECK 1
#endif
#endif
#ifdef CLICKPASS_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int cycles = 100;
const QString picture = QStringLiteral(":/clickpass/scan_token.png");

// The host's side: a settings store under a temporary till root, and a
// sandbox for the plugin to pay against.
class LoadUnloadCycle : public ::testing::Test {
protected:
    void SetUp() override {
        Log4Qt::LogManager::setConsoleEnabled(false);
        ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
        ASSERT_TRUE(root.isValid());
    }

    void TearDown() override { Log4Qt::LogManager::setConsoleEnabled(true); }

    // A provider number of its own for each cycle shows the settings were read again.
    bool writeSettings(int paymentProvider) {
        PluginSettings settings = sandbox.pluginSettings(true);
        settings.paymentProvider = paymentProvider;
        settings.timeout = 5;
        return root.writeSettings(settings);
    }

    PaymentProcessingRequest paymentRequest() const {
        return tokenPayment(1250, e2e::freshToken(), QStringLiteral("CB-1"));
    }

    e2e::SandboxProcess sandbox;
    TillRoot root;
    ScopedSettingsStore store{root.path()};
};

TEST_F(LoadUnloadCycle, EveryCycleGetsAFreshObjectAndLeavesNothingBehind) {
    const QString library = e2e::pluginLibrary();
    ASSERT_FALSE(isMappedByTheLinker(library)) << "the test must not link the plugin";

    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const int provider = 1000 + cycle;
        ASSERT_TRUE(writeSettings(provider));

        QPluginLoader loader(library);
        // Qt keeps plugins mapped for good unless told otherwise.
        loader.setLoadHints(QLibrary::LoadHints());
        ASSERT_TRUE(loader.load()) << qPrintable(loader.errorString());
        ASSERT_TRUE(QFile(picture).open(QIODevice::ReadOnly));
        const AddressRange occupied = addressRangeOf(library);
        ASSERT_GT(occupied.length, 0u);

        QPointer<QObject> instance = loader.instance();
        ASSERT_FALSE(instance.isNull());
        auto *processing = qobject_cast<AbstractPaymentProcessing *>(instance.data());
        ASSERT_NE(processing, nullptr);

        {
            // Texts of an answer may live in the library: the host drops them before unloading.
            const PaymentProcessingAnswer answer = processing->payment(paymentRequest());
            ASSERT_TRUE(answer.isSuccess()) << qPrintable(answer.getMessage().ru());
            EXPECT_FALSE(answer.getRRN().isEmpty());
            EXPECT_EQ(answer.getAdditionalInfo().value(QStringLiteral("paymentProvider")).toInt(),
                      provider);
        }

        delete instance.data();
        ASSERT_TRUE(instance.isNull());
        ASSERT_TRUE(loader.unload()) << qPrintable(loader.errorString());
        EXPECT_FALSE(loader.isLoaded());
        ASSERT_FALSE(isMappedByTheLinker(library)) << "unload left the library mapped";
        ASSERT_FALSE(QFile(picture).exists()) << "the picture outlived its library";
        ASSERT_TRUE(fenceOff(occupied));
    }

    // Every payment reached the service and was confirmed there.
    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << qPrintable(sandbox.readFailure());
    EXPECT_EQ(payments->size(), cycles);
    for (const QJsonValue &payment : *payments)
        EXPECT_EQ(payment.toObject().value(QStringLiteral("state")).toString(), "confirmed");

#ifdef CLICKPASS_LEAK_CHECK
    // Here rather than only at exit, so that a leak fails this test by name.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
