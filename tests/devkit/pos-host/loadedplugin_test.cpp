/*
 * Loads real libraries through LoadedPlugin. A missing file, a library that is no plugin and a
 * plugin of another interface each leave processing() null and a reason in error(), while the fake
 * payment plugin loads, is cast and answers a payment.
 */
#include "loadedplugin.h"
#include "scopedsettingsstore.h"
#include "tillroot.h"

#include <gtest/gtest.h>

using poshost::LoadedPlugin;

namespace {

TEST(LoadedPlugin, MissingFileIsReported) {
    LoadedPlugin plugin("/nonexistent/libclickpass.so");
    EXPECT_EQ(plugin.processing(), nullptr);
    EXPECT_TRUE(plugin.error().contains("not found"));
}

TEST(LoadedPlugin, LibraryWithoutPluginDataCannotBeLoaded) {
    LoadedPlugin plugin(POSHOST_NOT_A_PLUGIN);
    EXPECT_EQ(plugin.processing(), nullptr);
    EXPECT_TRUE(plugin.error().contains("cannot be loaded")) << plugin.error().toStdString();
}

TEST(LoadedPlugin, PluginOfAnotherInterfaceCannotBeCast) {
    LoadedPlugin plugin(POSHOST_OTHER_INTERFACE_PLUGIN);
    EXPECT_EQ(plugin.processing(), nullptr);
    EXPECT_TRUE(plugin.error().contains("does not implement NolvoPaymentProcessing/1.0"))
        << plugin.error().toStdString();
}

TEST(LoadedPlugin, PaymentPluginIsCastAndSeesTheHostsSettingsStore) {
    TillRoot root;
    ASSERT_FALSE(root.writeFile("fake.conf", "[Main]\nterminal=T-9\n").isEmpty());
    // Must exist before the plugin is loaded: the fake plugin reads fake.conf in its constructor,
    // so a store set up later would leave the terminal id empty.
    const ScopedSettingsStore store(root.path());

    LoadedPlugin plugin(POSHOST_FAKE_PLUGIN);
    ASSERT_NE(plugin.processing(), nullptr) << plugin.error().toStdString();
    EXPECT_TRUE(plugin.error().isEmpty());
    EXPECT_EQ(plugin.metaData().value("IID").toString(), "FakePayment");
    PaymentProcessingRequest request;
    request.sum = 1;
    // The terminal id makes the whole way from the file through the host's store and the plugin
    // into the answer.
    EXPECT_EQ(plugin.processing()->payment(request).getTerminalId(), "T-9");
}

} // namespace
