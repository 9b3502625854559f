/*
 * Holds the expected capabilities of a processing object in one place, so that tests can check a
 * normal object and one without options against the same lists.
 */
#pragma once

#include "abstractpaymentprocessing.h"

#include <gtest/gtest.h>

// What the host learns by asking a processing object what it supports.
inline void expectClickPassTypes(const AbstractPaymentProcessing &processing) {
    using Type = PaymentProcessingRequest::Type;
    // Goes past the accepted types on both sides. Type 3 can be paid but not cancelled.
    for (int type = -1; type <= 6; ++type) {
        EXPECT_EQ(processing.isPaymentEnable(Type(type)), type == 1 || type == 3) << type;
        EXPECT_EQ(processing.isCancelEnable(Type(type)), type == 1) << type;
    }
}

inline void expectClickPassOptions(const AbstractPaymentProcessing &processing) {
    using Option = EPaymentProcessingOption::Option;
    EXPECT_TRUE(processing.checkOption(Option(0x4000)));
    EXPECT_TRUE(processing.checkOption(Option(0x10)));
    // Both bits asked for at once: 0x4000 | 0x10.
    EXPECT_TRUE(processing.checkOption(Option(0x4010)));
    EXPECT_FALSE(processing.checkOption(Option(0x20)));
    // Zero is supported only by an object that has no options, as expectNoOptions() shows.
    EXPECT_FALSE(processing.checkOption(Option(0)));
    // Before "::" the compiler ignores variables, so this names the namespace and not the
    // parameter.
    EXPECT_TRUE(processing.checkOption(processing::Option(5)));
    EXPECT_FALSE(processing.checkOption(processing::Option(4)));
    EXPECT_FALSE(processing.useTerminal());
}

inline void expectNoOptions(const AbstractPaymentProcessing &processing) {
    using Option = EPaymentProcessingOption::Option;
    EXPECT_TRUE(processing.checkOption(Option(0)));
    EXPECT_FALSE(processing.checkOption(Option(0x4000)));
    EXPECT_FALSE(processing.checkOption(Option(0x10)));
    EXPECT_FALSE(processing.checkOption(processing::Option(5)));
    EXPECT_TRUE(processing.useTerminal());
}
