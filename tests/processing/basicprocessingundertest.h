#pragma once

#include "basicpaymentprocessing.h"

// The base itself under test, its protected parts open; not a double.
class BasicProcessingUnderTest : public BasicPaymentProcessing {
public:
    using BasicPaymentProcessing::cancelTypes;
    using BasicPaymentProcessing::dialogImagePath;
    using BasicPaymentProcessing::lastOperationTime;
    using BasicPaymentProcessing::makeResult;
    using BasicPaymentProcessing::microsecondsToWait;
    using BasicPaymentProcessing::options;
    using BasicPaymentProcessing::paymentTypes;
    using BasicPaymentProcessing::paySystemsDirectory;
    using BasicPaymentProcessing::processingDirectory;
    using BasicPaymentProcessing::processingOptions;
    using BasicPaymentProcessing::setLastOperationTime;
    using BasicPaymentProcessing::statusRequestsInterval;
    using BasicPaymentProcessing::waitBeforeNextOperation;
    using BasicPaymentProcessing::waitPaymentByQRCodeDuration;
};
