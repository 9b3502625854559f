/*
 * Pins down how the payment processing base class behaves by itself: what a fresh object answers,
 * how stored options and type sets change those answers, and which base methods go through virtual
 * calls. The tests write state through setters or straight into fields that
 * BasicProcessingUnderTest makes public, then read it back through the public queries.
 * OverridingProcessing serves the two tests where a base method must notice an override. Every
 * test builds its own object, so no state passes between them.
 */
#include "basicprocessingundertest.h"

#include <gtest/gtest.h>

namespace {

using Type = PaymentProcessingRequest::Type;
using FirstKind = EPaymentProcessingOption::Option;

// Wraps raw bits as a flag option, so a test can pass a combination such as 0x4010, which is
// 0x4000 and 0x10 together. The return type also selects the flag overload of checkOption and
// setOption.
FirstKind first(int bits) {
    return FirstKind(bits);
}
// Wraps a number as the other option kind, which selects the overload backed by processingOptions
// instead of the flags.
processing::Option second(int value) {
    return processing::Option(value);
}

TEST(BasicPaymentProcessing, NewObjectSupportsNothing) {
    BasicProcessingUnderTest processing;
    // Starts below zero so that a negative type is asked about too; with both type sets empty, no
    // value may be found.
    for (int type = -1; type <= 5; ++type) {
        EXPECT_FALSE(processing.isPaymentEnable(Type(type))) << type;
        EXPECT_FALSE(processing.isCancelEnable(Type(type))) << type;
    }
    for (int value = 0; value <= 8; ++value)
        EXPECT_FALSE(processing.checkOption(second(value))) << value;
    // Zero means "no flag at all", which is true of a fresh object, while any real flag below must
    // be absent.
    EXPECT_TRUE(processing.checkOption(first(0)));
    for (int bits : {0x1, 0x10, 0x20, 0x4000, 0x4010})
        EXPECT_FALSE(processing.checkOption(first(bits))) << bits;
    EXPECT_TRUE(processing.useTerminal());
    // A null document pointer must be answered with false rather than dereferenced.
    EXPECT_FALSE(processing.isPaymentEnable(QSharedPointer<AbstractDocument>()));
    EXPECT_FALSE(processing.isCheckTotalsEnable());
    EXPECT_FALSE(processing.isUsePaymentAsDiscount());
}

TEST(BasicPaymentProcessing, NewObjectDefaults) {
    BasicProcessingUnderTest processing;
    EXPECT_EQ(processing.getWaitPaymentByQRCodeDuration(), 0);
    EXPECT_EQ(processing.getWaitPaymentStatusDuration(), 0);
    // Unlike the two durations above, the interval between status requests starts at one, not
    // zero.
    EXPECT_EQ(processing.getStatusRequestsInterval(), 1);
    EXPECT_EQ(processing.getValutCodeForGetHashedCardNumber(), -1);
    EXPECT_EQ(processing.getDialogScanMask(), ".*");
    EXPECT_TRUE(processing.getDialogImagePath().isEmpty());
    EXPECT_TRUE(processing.getMessageInfo().isEmpty());
    EXPECT_FALSE(processing.interruptPayment());
    EXPECT_FALSE(processing.sendEnqueuedMessage({{"messagetype", "sendofddata"}}));
    EXPECT_EQ(processing.paySystemsDirectory, "/tillstore/cash/paysystems/");
    EXPECT_TRUE(processing.processingDirectory.isEmpty());
    // A zero time doubles as "no operation recorded yet", which makes waitBeforeNextOperation
    // return at once.
    EXPECT_EQ(processing.lastOperationTime.tv_sec, 0);
    EXPECT_EQ(processing.lastOperationTime.tv_nsec, 0);
    EXPECT_EQ(int(processing.options), 0);
}

TEST(BasicPaymentProcessing, TypeSetsFilledByDerivedClassAnswerTheQuestions) {
    BasicProcessingUnderTest processing;
    // Type 3 goes into one set only, so a cancel query that looked into the payment set would be
    // caught below.
    processing.paymentTypes = {Type(1), Type(3)};
    processing.cancelTypes = {Type(1)};
    EXPECT_TRUE(processing.isPaymentEnable(Type(1)));
    EXPECT_TRUE(processing.isPaymentEnable(Type(3)));
    EXPECT_FALSE(processing.isPaymentEnable(Type(2)));
    EXPECT_TRUE(processing.isCancelEnable(Type(1)));
    EXPECT_FALSE(processing.isCancelEnable(Type(3)));
}

TEST(BasicPaymentProcessing, FirstKindOptionsAreFlags) {
    BasicProcessingUnderTest processing;
    processing.setOption(first(0x4010), true);
    EXPECT_TRUE(processing.checkOption(first(0x4000)));
    EXPECT_TRUE(processing.checkOption(first(0x10)));
    EXPECT_TRUE(processing.checkOption(first(0x4010)));
    EXPECT_FALSE(processing.checkOption(first(0x20)));
    // A plain (options & bits) == bits test would give true for zero here. Zero matches only while
    // no flag is set, the same rule as QFlags::testFlag.
    EXPECT_FALSE(processing.checkOption(first(0)));
    EXPECT_FALSE(processing.useTerminal());

    // Clears one bit of 0x4010 and leaves 0x4000, so the combined query fails: it needs both bits,
    // not either one.
    processing.setOption(first(0x10), false);
    EXPECT_TRUE(processing.checkOption(first(0x4000)));
    EXPECT_FALSE(processing.checkOption(first(0x10)));
    EXPECT_FALSE(processing.checkOption(first(0x4010)));
    EXPECT_FALSE(processing.useTerminal());

    // With the last flag gone, the zero query and useTerminal both return to their fresh answers.
    processing.setOption(first(0x4000), false);
    EXPECT_TRUE(processing.checkOption(first(0)));
    EXPECT_TRUE(processing.useTerminal());
}

TEST(BasicPaymentProcessing, SecondKindOptionsAreASet) {
    BasicProcessingUnderTest processing;
    processing.setOption(second(5), true);
    // Added twice but removed once below: a container that kept duplicates would still find the
    // value.
    processing.setOption(second(5), true);
    EXPECT_TRUE(processing.checkOption(second(5)));
    EXPECT_FALSE(processing.checkOption(second(4)));
    processing.setOption(second(5), false);
    EXPECT_FALSE(processing.checkOption(second(5)));
    // Removing a value that was never added must neither fail nor insert it.
    processing.setOption(second(7), false);
    EXPECT_TRUE(processing.processingOptions.empty());
}

TEST(BasicPaymentProcessing, OptionKindsAreIndependent) {
    BasicProcessingUnderTest processing;
    // The same number is used in both kinds, so storage shared between them would show at once.
    processing.setOption(second(0x10), true);
    EXPECT_FALSE(processing.checkOption(first(0x10)));
    EXPECT_EQ(int(processing.options), 0);

    // As flags, 5 sets bits 1 and 4; the set of the other kind must keep its single entry.
    processing.setOption(first(5), true);
    EXPECT_TRUE(processing.checkOption(second(0x10)));
    EXPECT_FALSE(processing.checkOption(second(5)));
    EXPECT_EQ(processing.processingOptions.size(), 1u);
}

// A processing that declares its own terminal flag through an override.
class OverridingProcessing : public BasicPaymentProcessing {
public:
    int getWaitPaymentByQRCodeDuration() const override { return 42; }
    // Reports 0x4000 as set while the stored flags stay empty. Overriding one overload hides the
    // other by name, hence the using-declaration below.
    bool checkOption(EPaymentProcessingOption::Option option) const override {
        return option == first(0x4000) || BasicPaymentProcessing::checkOption(option);
    }
    using BasicPaymentProcessing::checkOption;
};

TEST(BasicPaymentProcessing, WaitStatusDurationFollowsOverriddenQRCodeDuration) {
    OverridingProcessing processing;
    EXPECT_EQ(processing.getWaitPaymentByQRCodeDuration(), 42);
    // The stored duration is still 0 here, so 42 can only come through the virtual getter.
    EXPECT_EQ(processing.getWaitPaymentStatusDuration(), 42);
}

TEST(BasicPaymentProcessing, UseTerminalAsksOverriddenCheckOption) {
    OverridingProcessing processing;
    // No flag is stored, so a useTerminal that read the field directly would answer true.
    EXPECT_FALSE(processing.useTerminal());
}

TEST(BasicPaymentProcessing, StoredValuesAreReturned) {
    BasicProcessingUnderTest processing;
    processing.waitPaymentByQRCodeDuration = 30;
    processing.statusRequestsInterval = 4;
    processing.dialogImagePath = ":/x.png";
    EXPECT_EQ(processing.getWaitPaymentByQRCodeDuration(), 30);
    // The status duration has no value of its own: it follows the QR code duration that was set to
    // 30.
    EXPECT_EQ(processing.getWaitPaymentStatusDuration(), 30);
    EXPECT_EQ(processing.getStatusRequestsInterval(), 4);
    EXPECT_EQ(processing.getDialogImagePath(), ":/x.png");
}

TEST(BasicPaymentProcessing, EmptyProcessingDirectoryKeepsTheEarlierOne) {
    BasicProcessingUnderTest processing;
    processing.setProcessingDirectory("/tmp/first");
    EXPECT_EQ(processing.processingDirectory, "/tmp/first");
    // A call without a path is ignored instead of clearing the directory, while a later real path
    // still replaces it.
    processing.setProcessingDirectory(QString());
    processing.setProcessingDirectory(QString(""));
    EXPECT_EQ(processing.processingDirectory, "/tmp/first");
    processing.setProcessingDirectory("/tmp/second");
    EXPECT_EQ(processing.processingDirectory, "/tmp/second");
}

TEST(BasicPaymentProcessing, MakeResultIsADefaultAnswerWithTheMessage) {
    BasicProcessingUnderTest processing;
    const tr::Tr message("someId", "Текст");
    PaymentProcessingAnswer expected;
    expected.setMessage(message);
    const PaymentProcessingAnswer answer = processing.makeResult(message);
    // Comparing whole answers shows that makeResult changes nothing but the message; failure and
    // code 0 are the defaults.
    EXPECT_EQ(answer, expected);
    EXPECT_FALSE(answer.isSuccess());
    EXPECT_EQ(answer.getCode(), 0);
}

} // namespace
