/*
 * Replaces the API client with gmock methods, so a test can set what a call returns and check its
 * arguments.
 */
#pragma once

#include "clickpassinterface.h"

#include <gmock/gmock.h>

// Substitute API client; the service id is the one the processing reports.
class MockInterface : public clickpass::Interface {
public:
    // The inherited serviceId is plain data, so reading it needs no expectation.
    explicit MockInterface(const QString &service = QStringLiteral("77")) { serviceId = service; }

    MOCK_METHOD(RequestResult, payment, (const PaymentProcessingRequest &request), (override));
    MOCK_METHOD(RequestResult, cancel, (const PaymentProcessingRequest &request),
                (const, override));
    MOCK_METHOD(bool, sendOfdData, (const QString &paymentId, const QString &qrCode),
                (const, override));
    MOCK_METHOD(int, getPaymentProvider, (), (const, override));
};
