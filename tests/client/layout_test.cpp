/*
 * Pins what code built against the client class relies on: the order of its virtual operations,
 * the state a new object starts in, and the fields that result equality weighs. The tests share no
 * state. BareClient serves the second one by making inherited members public, so they can be read
 * without calling any operation.
 */
#include "clickpassinterface.h"
#include "vtableslot.h"

#include "log4qt/logger.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using clickpass::Interface;

// The destructor holds slots 0 and 1; a substitute client built against this
// order must land on the same operations.
TEST(Layout, VirtualOperationsKeepTheirSlots) {
    // A virtual function inserted among these shifts all that follow: one added before payment
    // would move payment from 4 to 5.
    EXPECT_EQ(slotOf(&Interface::init), 2);
    EXPECT_EQ(slotOf(&Interface::getToken), 3);
    EXPECT_EQ(slotOf(&Interface::payment), 4);
    EXPECT_EQ(slotOf(&Interface::cancel), 5);
    EXPECT_EQ(slotOf(&Interface::sendOfdData), 6);
    EXPECT_EQ(slotOf(&Interface::getPaymentProvider), 7);
    EXPECT_EQ(slotOf(&Interface::switchConfirmMode), 8);
    EXPECT_EQ(slotOf(&Interface::confirm), 9);
    EXPECT_EQ(slotOf(&Interface::sendRequest), 10);
    EXPECT_EQ(slotOf(&Interface::getAuthHeader), 11);
}

class BareClient : public Interface {
public:
    using Interface::appliedConfirmMode;
    using Interface::confirmMode;
    using Interface::logger;
    using Interface::merchantUserId;
    using Interface::secretKey;
    using Interface::timeout;
    using Interface::url;
};

TEST(Layout, ConstructionReadsNoSettings) {
    const BareClient client;
    EXPECT_TRUE(client.getServiceId().isEmpty());
    EXPECT_EQ(client.getPaymentProvider(), 64);
    EXPECT_EQ(client.confirmMode, Interface::ConfirmModeNotSet);
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeNotSet);
    EXPECT_EQ(client.timeout, 0);
    EXPECT_TRUE(client.url.isEmpty());
    EXPECT_TRUE(client.secretKey.isEmpty());
    EXPECT_TRUE(client.merchantUserId.isEmpty());
    // Fatal, since the next line dereferences the pointer.
    ASSERT_NE(client.logger, nullptr);
    EXPECT_EQ(client.logger->name(), QStringLiteral("clickpass"));
}

TEST(Layout, ResultEqualityLeavesCardTypeAndExchangeOut) {
    // The compared fields get values unlike those set below, such as code 5 against 6, so that
    // each change is a real one.
    Interface::RequestResult a;
    a.success = false;
    a.code = 5;
    a.message = tr::Tr(QStringLiteral("undefined"), QStringLiteral("нет"));
    a.data.insert(QStringLiteral("payment_id"), QStringLiteral("1"));
    a.paymentId = QStringLiteral("1");
    a.cardType = QStringLiteral("card-a");

    Interface::RequestResult b = a;
    b.cardType = QStringLiteral("card-b");
    b.exchangeFailed = true;
    EXPECT_TRUE(a == b);

    // Each change starts from a fresh copy of a, so a single field decides the result; dropping
    // that field from the comparison fails its own line below.
    const auto differs = [&a](const std::function<void(Interface::RequestResult &)> &change) {
        Interface::RequestResult other = a;
        change(other);
        return a != other;
    };
    EXPECT_TRUE(differs([](Interface::RequestResult &r) { r.success = true; }));
    EXPECT_TRUE(differs([](Interface::RequestResult &r) { r.code = 6; }));
    EXPECT_TRUE(differs([](Interface::RequestResult &r) { r.message = tr::Tr(); }));
    EXPECT_TRUE(differs([](Interface::RequestResult &r) { r.data = QJsonObject(); }));
    EXPECT_TRUE(differs([](Interface::RequestResult &r) { r.paymentId.clear(); }));
}

} // namespace
