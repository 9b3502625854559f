#include "probeclient.h"

#include "log4qt/logger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the byte
// offset of its slot in the table of virtual operations.
template <typename Pmf> std::size_t slotOf(Pmf pmf) {
    static_assert(sizeof(Pmf) == 2 * sizeof(std::uintptr_t), "Itanium member pointer");
    std::uintptr_t raw[2];
    std::memcpy(raw, &pmf, sizeof(raw));
    EXPECT_EQ(raw[0] & 1u, 1u) << "not a virtual operation";
    return (raw[0] - 1) / sizeof(void *);
}

using clickpass::Interface;

// The destructor holds slots 0 and 1; a substitute client built against this
// order must land on the same operations.
TEST(Layout, VirtualOperationsKeepTheirSlots) {
    EXPECT_EQ(slotOf(&Interface::init), 2u);
    EXPECT_EQ(slotOf(&Interface::getToken), 3u);
    EXPECT_EQ(slotOf(&Interface::payment), 4u);
    EXPECT_EQ(slotOf(&Interface::cancel), 5u);
    EXPECT_EQ(slotOf(&Interface::sendOfdData), 6u);
    EXPECT_EQ(slotOf(&Interface::getPaymentProvider), 7u);
    EXPECT_EQ(slotOf(&Interface::switchConfirmMode), 8u);
    EXPECT_EQ(slotOf(&Interface::confirm), 9u);
    EXPECT_EQ(slotOf(&Interface::sendRequest), 10u);
    EXPECT_EQ(slotOf(&Interface::getAuthHeader), 11u);
}

TEST(Layout, MembersFollowTheirDeclaredOrder) {
    ProbeClient client;
    const auto at = [](const void *member) { return reinterpret_cast<std::uintptr_t>(member); };
    EXPECT_LT(at(&client.serviceId), at(&client.confirmMode));
    EXPECT_LT(at(&client.confirmMode), at(&client.appliedConfirmMode));
    EXPECT_LT(at(&client.appliedConfirmMode), at(&client.url));
    EXPECT_LT(at(&client.url), at(&client.timeout));
    EXPECT_LT(at(&client.timeout), at(&client.secretKey));
    EXPECT_LT(at(&client.secretKey), at(&client.merchantUserId));
    EXPECT_LT(at(&client.merchantUserId), at(&client.paymentProvider));
    EXPECT_LT(at(&client.paymentProvider), at(&client.logger));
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
    EXPECT_EQ(client.confirmMode, 2);
    EXPECT_EQ(client.appliedConfirmMode, 2);
    EXPECT_EQ(client.timeout, 0);
    EXPECT_TRUE(client.url.isEmpty());
    EXPECT_TRUE(client.secretKey.isEmpty());
    EXPECT_TRUE(client.merchantUserId.isEmpty());
    ASSERT_NE(client.logger, nullptr);
    EXPECT_EQ(client.logger->name(), QStringLiteral("clickpass"));
}

TEST(Layout, ResultEqualityLeavesCardTypeOut) {
    Interface::RequestResult a;
    a.success = false;
    a.code = 5;
    a.message = tr::Tr(QStringLiteral("undefined"), QStringLiteral("нет"));
    a.data.insert(QStringLiteral("payment_id"), QStringLiteral("1"));
    a.paymentId = QStringLiteral("1");
    a.cardType = QStringLiteral("card-a");

    Interface::RequestResult b = a;
    b.cardType = QStringLiteral("card-b");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == a);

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
