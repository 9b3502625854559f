/*
 * Pins down which fields take part when two PaymentProcessingAnswer objects are compared. The
 * parameterised test changes a default answer through a setter and compares it with an untouched
 * one, with a row for each case. The separate tests below cover what one change to a default
 * cannot show: list order, map order, NaN and message ids.
 */
#include "paymentprocessinganswer.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// change gets a default answer and may alter it; equalAfterChange says whether the result must
// still equal an untouched default.
struct EqualityCase {
    const char *name;
    std::function<void(PaymentProcessingAnswer &)> change;
    bool equalAfterChange;
};

class AnswerEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(AnswerEquality, ComparesChangedAnswerWithDefault) {
    const PaymentProcessingAnswer reference;
    PaymentProcessingAnswer changed;
    GetParam().change(changed);
    // Equality is checked from both sides, and != separately, so an operator that is lopsided or
    // out of step with its opposite would fail.
    EXPECT_EQ(changed == reference, GetParam().equalAfterChange);
    EXPECT_EQ(reference == changed, GetParam().equalAfterChange);
    EXPECT_EQ(changed != reference, !GetParam().equalAfterChange);
}

using A = PaymentProcessingAnswer;

// The rows expected to stay equal mark the rules worth knowing: the QR code and the terminal id
// are left out of the comparison, alone or together, so code that cares about them must compare
// them itself. Negative zero equals the default sum and balance, as usual for floating point,
// while a sum of 0.01 already makes a difference.
INSTANTIATE_TEST_SUITE_P(
    EachField, AnswerEquality,
    ::testing::Values(
        EqualityCase{"nothing", [](A &) {}, true},
        EqualityCase{"code", [](A &a) { a.setCode(1); }, false},
        EqualityCase{"message", [](A &a) { a.setMessage(tr::Tr("id", "текст")); }, false},
        EqualityCase{"status", [](A &a) { a.setSuccess(true); }, false},
        EqualityCase{"otherStatus", [](A &a) { a.setStatus(A::Status(2)); }, false},
        EqualityCase{"printImages", [](A &a) { a.setPrintImages({"x"}); }, false},
        EqualityCase{"terminalNumber", [](A &a) { a.setTerminalNumber(1); }, false},
        EqualityCase{"cardType", [](A &a) { a.setCardType("x"); }, false},
        EqualityCase{"cardNumber", [](A &a) { a.setCardNumber("x"); }, false},
        EqualityCase{"authorizationCode", [](A &a) { a.setAuthorizationCode("x"); }, false},
        EqualityCase{"rrn", [](A &a) { a.setRRN("x"); }, false},
        EqualityCase{"sum", [](A &a) { a.setSum(0.01); }, false},
        EqualityCase{"negativeZeroSum", [](A &a) { a.setSum(-0.0); }, true},
        EqualityCase{"posName", [](A &a) { a.setPosName("x"); }, false},
        EqualityCase{"balance", [](A &a) { a.setBalance(1.0); }, false},
        EqualityCase{"negativeZeroBalance", [](A &a) { a.setBalance(-0.0); }, true},
        EqualityCase{"discCardNumber", [](A &a) { a.setDiscCardNumber("x"); }, false},
        EqualityCase{"loyaltyCards", [](A &a) { a.setLoyaltyCards({"x"}); }, false},
        EqualityCase{"hashedCardNumber", [](A &a) { a.setHashedCardNumber("x"); }, false},
        EqualityCase{"cardMark", [](A &a) { a.setCardMark(CardMark(1)); }, false},
        EqualityCase{"paymentMethod", [](A &a) { a.setPaymentMethod(PaymentMethodElectronic); },
                     false},
        EqualityCase{"additionalInfo", [](A &a) { a.setAdditionalInfo({{"k", 1}}); }, false},
        EqualityCase{"additionalData", [](A &a) { a.setAdditionalData("x"); }, false},
        EqualityCase{"qrCodeOnly", [](A &a) { a.setQrCode("x"); }, true},
        EqualityCase{"terminalIdOnly", [](A &a) { a.setTerminalId("x"); }, true},
        EqualityCase{"qrCodeAndTerminalId",
                     [](A &a) {
                         a.setQrCode("x");
                         a.setTerminalId("y");
                     },
                     true}),
    RowName());

TEST(AnswerEqualityDetails, OrderOfPrintImagesCounts) {
    A first;
    first.setPrintImages({"a", "b"});
    A second;
    // The same two images in reverse order make a different answer.
    second.setPrintImages({"b", "a"});
    EXPECT_FALSE(first == second);
}

TEST(AnswerEqualityDetails, AdditionalInfoIsComparedByKeyNotByInsertionOrder) {
    // Both maps get the same pairs in opposite order. QMap sorts by key, so the order of insertion
    // leaves no trace.
    QMap<QString, QVariant> forward;
    forward.insert("rrn", "451");
    forward.insert("valutCode", 643);
    QMap<QString, QVariant> backward;
    backward.insert("valutCode", 643);
    backward.insert("rrn", "451");
    A first;
    first.setAdditionalInfo(forward);
    A second;
    second.setAdditionalInfo(backward);
    EXPECT_TRUE(first == second);

    // The keys stay the same and one value changes from 643 to 860, which shows that values are
    // compared and not just keys.
    backward["valutCode"] = 860;
    second.setAdditionalInfo(backward);
    EXPECT_FALSE(first == second);
}

// NaN is unequal to itself, so an answer with such a sum differs even from itself. The last check
// also rules out a shortcut that treats one and the same object as equal.
TEST(AnswerEqualityDetails, NaNSumIsNotEqualEvenToItsCopy) {
    A answer;
    answer.setSum(std::numeric_limits<double>::quiet_NaN());
    const A copy(answer);
    EXPECT_FALSE(answer == copy);
    EXPECT_FALSE(answer == answer);
}

TEST(AnswerEqualityDetails, MessagesWithSameTextAndIdAreEqual) {
    A first;
    first.setMessage(tr::Tr("id", "текст"));
    A second;
    second.setMessage(tr::Tr("id", "текст"));
    EXPECT_TRUE(first == second);
    // The text is unchanged, so the id alone must make the messages, and with them the answers,
    // differ.
    second.setMessage(tr::Tr("otherId", "текст"));
    EXPECT_FALSE(first == second);
}

} // namespace
