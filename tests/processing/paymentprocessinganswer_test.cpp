/*
 * Checks that PaymentProcessingAnswer acts as a plain value: a default one is an empty failure,
 * setters and getters agree, and copies share no visible state. Compile-time assertions first fix
 * the return types of the getters. At run time filledAnswer builds one fully set answer and
 * expectFilled compares it field by field, so the read-back, copy and move tests share the same
 * expectations. Those two functions must change together.
 */
#include "paymentprocessinganswer.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

// The host keeps what a getter gives it beyond the answer's life: every getter
// returns a value of its own, never a reference into the answer.
template <typename Value>
constexpr bool returnsByValue(Value (PaymentProcessingAnswer::*)() const) {
    // Value is deduced from the getter's signature, so a getter returning const QString & makes
    // this false. The argument has no name because only its type counts.
    return !std::is_reference<Value>::value;
}

// These fail the build, not a test run. The parameter type also accepts const member functions
// only, so a getter that loses its const no longer compiles here. A new getter is covered only
// once it has its own line.
static_assert(returnsByValue(&PaymentProcessingAnswer::getCode));
static_assert(returnsByValue(&PaymentProcessingAnswer::getMessage));
static_assert(returnsByValue(&PaymentProcessingAnswer::getStatus));
static_assert(returnsByValue(&PaymentProcessingAnswer::isSuccess));
static_assert(returnsByValue(&PaymentProcessingAnswer::getPrintImages));
static_assert(returnsByValue(&PaymentProcessingAnswer::getTerminalNumber));
static_assert(returnsByValue(&PaymentProcessingAnswer::getCardType));
static_assert(returnsByValue(&PaymentProcessingAnswer::getCardNumber));
static_assert(returnsByValue(&PaymentProcessingAnswer::getAuthorizationCode));
static_assert(returnsByValue(&PaymentProcessingAnswer::getRRN));
static_assert(returnsByValue(&PaymentProcessingAnswer::getSum));
static_assert(returnsByValue(&PaymentProcessingAnswer::getPosName));
static_assert(returnsByValue(&PaymentProcessingAnswer::getBalance));
static_assert(returnsByValue(&PaymentProcessingAnswer::getDiscCardNumber));
static_assert(returnsByValue(&PaymentProcessingAnswer::getLoyaltyCards));
static_assert(returnsByValue(&PaymentProcessingAnswer::getHashedCardNumber));
static_assert(returnsByValue(&PaymentProcessingAnswer::getCardMark));
static_assert(returnsByValue(&PaymentProcessingAnswer::getQrCode));
static_assert(returnsByValue(&PaymentProcessingAnswer::getPaymentMethod));
static_assert(returnsByValue(&PaymentProcessingAnswer::getAdditionalInfo));
static_assert(returnsByValue(&PaymentProcessingAnswer::getTerminalId));
static_assert(returnsByValue(&PaymentProcessingAnswer::getAdditionalData));

// Gives every field it sets a value that differs from the default, so a setter that stores nothing
// or a copy that skips a field shows up in expectFilled.
PaymentProcessingAnswer filledAnswer() {
    PaymentProcessingAnswer answer;
    answer.setCode(17);
    answer.setMessage(tr::Tr("someId", "Текст"));
    // This also decides the status, so setStatus is not called here.
    answer.setSuccess(true);
    answer.setPrintImages({"a.png", "b.png"});
    answer.setTerminalNumber(3);
    answer.setCardType("VISA");
    answer.setCardNumber("4111");
    answer.setAuthorizationCode("A1");
    answer.setRRN("451");
    // This sum and the balance below have exact binary forms, which lets expectFilled compare them
    // with plain equality.
    answer.setSum(12.5);
    answer.setPosName("pos");
    answer.setBalance(-3.25);
    answer.setDiscCardNumber("disc");
    answer.setLoyaltyCards({"l1", "l2"});
    answer.setHashedCardNumber("hash");
    answer.setCardMark(CardMark(4));
    answer.setQrCode("qr");
    answer.setPaymentMethod(EPaymentMethod(2));
    // Holds a string and an integer, so the map is checked with mixed QVariant types.
    answer.setAdditionalInfo({{"rrn", "451"}, {"valutCode", 643}});
    answer.setTerminalId("77");
    answer.setAdditionalData("extra");
    return answer;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs instead of stopping
// at the first.
void expectFilled(const PaymentProcessingAnswer &answer) {
    EXPECT_EQ(answer.getCode(), 17);
    EXPECT_EQ(answer.getMessage(), tr::Tr("someId", "Текст"));
    EXPECT_TRUE(answer.isSuccess());
    EXPECT_EQ(answer.getPrintImages(), QStringList({"a.png", "b.png"}));
    EXPECT_EQ(answer.getTerminalNumber(), 3);
    EXPECT_EQ(answer.getCardType(), "VISA");
    EXPECT_EQ(answer.getCardNumber(), "4111");
    EXPECT_EQ(answer.getAuthorizationCode(), "A1");
    EXPECT_EQ(answer.getRRN(), "451");
    EXPECT_EQ(answer.getSum(), 12.5);
    EXPECT_EQ(answer.getPosName(), "pos");
    EXPECT_EQ(answer.getBalance(), -3.25);
    EXPECT_EQ(answer.getDiscCardNumber(), "disc");
    EXPECT_EQ(answer.getLoyaltyCards(), QStringList({"l1", "l2"}));
    EXPECT_EQ(answer.getHashedCardNumber(), "hash");
    EXPECT_EQ(answer.getCardMark(), CardMark(4));
    EXPECT_EQ(answer.getQrCode(), "qr");
    EXPECT_EQ(answer.getPaymentMethod(), EPaymentMethod(2));
    // Needs a named variable: the preprocessor would split the macro argument at commas that stand
    // inside braces or template brackets but not inside parentheses.
    const QMap<QString, QVariant> info{{"rrn", "451"}, {"valutCode", 643}};
    EXPECT_EQ(answer.getAdditionalInfo(), info);
    EXPECT_EQ(answer.getTerminalId(), "77");
    EXPECT_EQ(answer.getAdditionalData(), "extra");
}

// An answer that nobody filled in must read as a failure, so a forgotten setSuccess cannot pass
// for a completed payment.
TEST(PaymentProcessingAnswer, DefaultIsAnEmptyFailure) {
    const PaymentProcessingAnswer answer;
    EXPECT_FALSE(answer.isSuccess());
    // Failure is status 1, not 0: a zero-initialised status would mean success.
    EXPECT_EQ(answer.getStatus(), PaymentProcessingAnswer::Status(1));
    EXPECT_EQ(answer.getCode(), 0);
    EXPECT_TRUE(answer.getMessage().isEmpty());
    EXPECT_TRUE(answer.getPrintImages().isEmpty());
    EXPECT_EQ(answer.getTerminalNumber(), 0);
    EXPECT_TRUE(answer.getCardType().isEmpty());
    EXPECT_TRUE(answer.getCardNumber().isEmpty());
    EXPECT_TRUE(answer.getAuthorizationCode().isEmpty());
    EXPECT_TRUE(answer.getRRN().isEmpty());
    EXPECT_EQ(answer.getSum(), 0.0);
    EXPECT_TRUE(answer.getPosName().isEmpty());
    EXPECT_EQ(answer.getBalance(), 0.0);
    EXPECT_TRUE(answer.getDiscCardNumber().isEmpty());
    EXPECT_TRUE(answer.getLoyaltyCards().isEmpty());
    EXPECT_TRUE(answer.getHashedCardNumber().isEmpty());
    EXPECT_EQ(answer.getCardMark(), CardMark(0));
    EXPECT_TRUE(answer.getQrCode().isEmpty());
    EXPECT_EQ(answer.getPaymentMethod(), EPaymentMethod(0));
    EXPECT_TRUE(answer.getAdditionalInfo().isEmpty());
    EXPECT_TRUE(answer.getTerminalId().isEmpty());
    EXPECT_TRUE(answer.getAdditionalData().isEmpty());
}

TEST(PaymentProcessingAnswer, SettersAreReadBackByGetters) {
    expectFilled(filledAnswer());
}

// Success and status are two views of one state: setSuccess writes status 0 or 1, and isSuccess
// holds for status 0 but not for 1 or 2.
TEST(PaymentProcessingAnswer, SetSuccessAndSetStatusAgree) {
    PaymentProcessingAnswer answer;
    answer.setSuccess(true);
    EXPECT_EQ(answer.getStatus(), PaymentProcessingAnswer::Status(0));
    answer.setSuccess(false);
    EXPECT_EQ(answer.getStatus(), PaymentProcessingAnswer::Status(1));

    answer.setStatus(PaymentProcessingAnswer::Status(0));
    EXPECT_TRUE(answer.isSuccess());
    answer.setStatus(PaymentProcessingAnswer::Status(2));
    EXPECT_FALSE(answer.isSuccess());
    EXPECT_EQ(answer.getStatus(), PaymentProcessingAnswer::Status(2));

    // The answer is already unsuccessful with status 2, yet the call must still overwrite it with
    // 1, so the more specific status is lost.
    answer.setSuccess(false);
    EXPECT_EQ(answer.getStatus(), PaymentProcessingAnswer::Status(1));
}

// Qt containers share their data until one side writes, so each local value is changed after it is
// fetched. The write must detach the local value and leave the answer as it was.
TEST(PaymentProcessingAnswer, GettersHandOutIndependentCopies) {
    PaymentProcessingAnswer answer = filledAnswer();

    QStringList cards = answer.getLoyaltyCards();
    cards << "l3";
    // Overwrites an existing element as well as appending, since writing in place is where wrongly
    // shared data would show.
    cards[0] = "changed";
    QStringList images = answer.getPrintImages();
    images.clear();
    QMap<QString, QVariant> info = answer.getAdditionalInfo();
    info.insert("phone", "+998");
    info["rrn"] = "changed";
    QString rrn = answer.getRRN();
    rrn.append("9");

    // Compares the whole answer, so damage to a field other than the four fetched is found too.
    expectFilled(answer);
}

TEST(PaymentProcessingAnswer, CopiesAreEqualAndIndependent) {
    const PaymentProcessingAnswer source = filledAnswer();
    PaymentProcessingAnswer copy(source);
    EXPECT_EQ(copy, source);
    // Built empty first so that the next line runs the assignment operator; an initialiser would
    // run the copy constructor again.
    PaymentProcessingAnswer assigned;
    assigned = source;
    EXPECT_EQ(assigned, source);

    // Changes each copy only after the equality checks, then looks at the source, which must not
    // see either change.
    copy.setCardNumber("other");
    assigned.setAdditionalInfo({});
    expectFilled(source);
}

TEST(PaymentProcessingAnswer, MoveAssignmentCarriesEveryField) {
    PaymentProcessingAnswer source = filledAnswer();
    // Must exist before the move, so that move assignment is tested and not move construction. Its
    // default fields differ from the filled ones, so a field left out of the move would be
    // noticed.
    PaymentProcessingAnswer target;
    target = std::move(source);
    expectFilled(target);
    // The message is copied, not moved, so the source keeps it.
    EXPECT_EQ(source.getMessage(), tr::Tr("someId", "Текст"));
}

} // namespace
