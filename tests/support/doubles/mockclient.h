#pragma once

#include "clickpassinterface.h"

#include <QString>

#include <gmock/gmock.h>

namespace tests::doubles {

// GoogleMock double of the API client; the service id is the one the
// processing reports.
class MockClient : public clickpass::Interface {
public:
    explicit MockClient(const QString &service = QStringLiteral("77"));
    ~MockClient() override;

    MOCK_METHOD(RequestResult, payment, (const PaymentProcessingRequest &request), (override));
    MOCK_METHOD(RequestResult, cancel, (const PaymentProcessingRequest &request),
                (const, override));
    MOCK_METHOD(bool, sendOfdData, (const QString &paymentId, const QString &qrCode),
                (const, override));
    MOCK_METHOD(int, getPaymentProvider, (), (const, override));
};

} // namespace tests::doubles
