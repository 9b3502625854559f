// A payment reply that names an id the client was given before cannot be the
// payment just made: nothing may be confirmed or reversed under it.

#include "clientundertest.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"
#include "tokenpayment.h"

#include "paymentprocessingrequest.h"
#include "recentpaymentids.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace tests::doubles;

using clickpass::Interface;
using clickpass::RecentPaymentIds;
using Level = Log4Qt::Level;

PaymentProcessingRequest repeatedIdSale() {
    return tokenPayment(5000, QStringLiteral("880011223344"), QStringLiteral("K-01"));
}

PaymentProcessingRequest repeatedIdPayment() {
    return tokenPayment(2500, QStringLiteral("880011223344"), QStringLiteral("K-01"));
}

struct RepeatCase {
    const char *name;
    Interface::ConfirmModeState mode; // appliedConfirmMode of the client
    const char *second;               // the reply to the second payment, naming the first one's id
    // With confirmation off a charge may stand under an id not given.
    const char *messageId = "requestRepeatedPaymentId";
    // Other ids given out between the first payment and its repeat.
    int newerIds = 0;
};

class RepeatedPaymentIdFlow : public ::testing::Test {
protected:
    ScriptedRestClient service;
    LogCapture capture;
};

class RepeatedPaymentId : public RepeatedPaymentIdFlow,
                          public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedPaymentId, LeavesTheEarlierSaleAlone) {
    ClientUnderTest client(GetParam().mode);
    client.appliedConfirmMode = GetParam().mode;
    service.reply(paid("5005"));
    if (GetParam().mode == Interface::ConfirmModeOn)
        service.reply(accepted());
    ASSERT_TRUE(client.payment(repeatedIdPayment()).success);
    for (int i = 0; i < GetParam().newerIds; ++i) {
        service.reply(paid(QString::number(10000 + i)));
        if (GetParam().mode == Interface::ConfirmModeOn)
            service.reply(accepted());
        ASSERT_TRUE(client.payment(repeatedIdPayment()).success) << i;
    }
    const std::size_t firstRequests = service.sent.size();

    service.replyRaw(GetParam().second);
    // Were the repeated id taken, its confirmation would get no answer and a
    // reversal would refund the earlier sale.
    const Interface::RequestResult result = client.payment(repeatedIdPayment());

    EXPECT_EQ(service.trail(base).mid(static_cast<int>(firstRequests)),
              QStringList{"POST click_pass/payment"});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.id(), QString::fromLatin1(GetParam().messageId));
    EXPECT_FALSE(result.message.ru().isEmpty());
    if (GetParam().mode == Interface::ConfirmModeOff) {
        EXPECT_FALSE(result.message.ru().contains(QStringLiteral("ничего не списано")))
            << "nothing tells that no charge was made";
    }
    EXPECT_TRUE(result.paymentId.isEmpty()) << "the host must not hold the earlier sale's id";
    const LogLines lines = capture.lines("clickpass");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine &line) {
        return line.first == Level::ERROR_INT && line.second.contains(QStringLiteral("5005"));
    })) << "an error line names the repeated id";
    // Without confirmation this attempt may stand charged under an id the
    // reply did not give: named for the shop's reconciliation at once.
    const bool reconciled = std::any_of(lines.begin(), lines.end(), [](const LogLine &line) {
        return line.first == Level::ERROR_INT &&
               line.second.startsWith(
                   QStringLiteral("Запрос оплаты на сумму 25.00 (касса K-01, ")) &&
               line.second.contains(QStringLiteral("более ранней оплаты 5005")) &&
               line.second.contains(QStringLiteral("Сверьте операции"));
    });
    EXPECT_EQ(reconciled, GetParam().mode == Interface::ConfirmModeOff);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RepeatedPaymentId,
    ::testing::Values(RepeatCase{"successModeOn", Interface::ConfirmModeOn,
                                 R"({"error_code":0,"payment_id":"5005"})"},
                      RepeatCase{"refusalModeOn", Interface::ConfirmModeOn,
                                 R"({"error_code":-5,"error_note":"Отказ","payment_id":"5005"})"},
                      RepeatCase{"numericIdModeOn", Interface::ConfirmModeOn,
                                 R"({"error_code":0,"payment_id":5005})"},
                      RepeatCase{"numberWithZeroFractionModeOn", Interface::ConfirmModeOn,
                                 R"({"error_code":0,"payment_id":5005.0})"},
                      RepeatCase{"successModeOff", Interface::ConfirmModeOff,
                                 R"({"error_code":0,"payment_id":"5005"})",
                                 "requestRepeatedPaymentIdUnchecked"},
                      // The bound holds the id itself and one fewer newer ones.
                      RepeatCase{"afterOneFewerNewerIdsThanTheBound", Interface::ConfirmModeOff,
                                 R"({"error_code":0,"payment_id":"5005"})",
                                 "requestRepeatedPaymentIdUnchecked",
                                 RecentPaymentIds::defaultCapacity - 1}),
    RowName());

// An id first seen on a refusal was given out all the same.
TEST_F(RepeatedPaymentIdFlow, AnIdOfARefusalIsNotTakenLater) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    service.replyRaw(R"({"error_code":-5,"error_note":"Отказ","payment_id":"6006"})");
    service.reply(paid("6006"));
    EXPECT_FALSE(client.payment(repeatedIdPayment()).success);
    const Interface::RequestResult result = client.payment(repeatedIdPayment());
    EXPECT_EQ(result.message.id(), QStringLiteral("requestRepeatedPaymentId"));
    EXPECT_EQ(service.trail(base),
              (QStringList{"POST click_pass/payment", "POST click_pass/payment"}));
}

TEST_F(RepeatedPaymentIdFlow, ANewIdIsTakenAsEver) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    for (const char *id : {"1", "2"}) {
        service.reply(paid(id));
        service.reply(accepted());
        const Interface::RequestResult result = client.payment(repeatedIdPayment());
        EXPECT_TRUE(result.success) << id;
        EXPECT_EQ(result.paymentId, QString::fromLatin1(id));
    }
    EXPECT_EQ(service.sent.size(), 4u);
}

// A till that runs for months holds a bounded number of ids: the client's
// bound is reached and its oldest id is taken again.
TEST_F(RepeatedPaymentIdFlow, TheClientForgetsItsOldestIdPastTheBound) {
    ClientUnderTest client(Interface::ConfirmModeOff);
    client.appliedConfirmMode = Interface::ConfirmModeOff;
    for (int i = 0; i <= RecentPaymentIds::defaultCapacity; ++i)
        service.reply(paid(QString::number(i)));
    service.reply(paid("0"));
    for (int i = 0; i <= RecentPaymentIds::defaultCapacity; ++i)
        ASSERT_TRUE(client.payment(repeatedIdPayment()).success) << i;
    EXPECT_TRUE(client.payment(repeatedIdPayment()).success);
}

// Every other spelling of an id the service reads as a number is refused, so
// no spelling of an earlier sale's id is confirmed or reversed, even with the
// confirmation lost.
struct SpellingCase {
    const char *name;
    const char *id; // JSON text of "payment_id" after sale 4710103925
};

const SpellingCase spellings[] = {
    {"leadingZero", R"("04710103925")"},
    {"manyLeadingZeros", R"("000000004710103925")"},
    {"leadingSpace", R"(" 4710103925")"},
    {"trailingSpace", R"("4710103925 ")"},
    {"plusSign", R"("+4710103925")"},
    {"minusSign", R"("-4710103925")"},
    {"zeroFraction", R"("4710103925.0")"},
    {"fullWidthDigits", R"("４７１０１０３９２５")"},
    {"arabicIndicDigits", R"("٤٧١٠١٠٣٩٢٥")"},
    {"zeroWidthSpace", R"("4710103925​")"},
    {"unitSeparator", R"("4710\u001f103925")"},
    {"exponentText", R"("4.710103925e9")"},
    // Far below a kilobyte, far above the longest 64-bit id.
    {"pastTheLengthBound", R"("47101039254710103925")"},
    {"hugeId", nullptr},
};

class IdSpelling : public RepeatedPaymentIdFlow,
                   public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(IdSpelling, IsAnIncorrectAnswerNeverConfirmedNorReversed) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    service.reply(paid("4710103925"));
    service.reply(accepted());
    ASSERT_TRUE(client.payment(repeatedIdSale()).success);
    service.sent.clear();

    const QByteArray id =
        GetParam().id ? QByteArray(GetParam().id) : '"' + QByteArray(900 * 1024, '7') + '"';
    service.replyRaw(R"({"error_code":0,"payment_id":)" + id + "}");
    service.failTransport(2, tr::Tr(QStringLiteral("restTimeout"), QStringLiteral("Нет ответа")));
    service.reply(accepted());
    const Interface::RequestResult result = client.payment(repeatedIdSale());

    EXPECT_EQ(service.trail(base), QStringList{"POST click_pass/payment"});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.id(), QStringLiteral("requestIncorrectAnswer"));
    EXPECT_TRUE(result.paymentId.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Spellings, IdSpelling, ::testing::ValuesIn(spellings), RowName());

// The ids given out are on the till's disk: a replay after a restart, with
// its confirmation lost, reaches neither a confirmation nor a reversal.
TEST_F(RepeatedPaymentIdFlow, AReplayAfterARestartIsRefused) {
    QTemporaryDir journalFolder;
    ASSERT_TRUE(journalFolder.isValid());
    {
        ClientUnderTest before(Interface::ConfirmModeOn);
        before.appliedConfirmMode = Interface::ConfirmModeOn;
        before.openJournal(journalFolder.path());
        service.reply(paid("4710103925"));
        service.reply(accepted());
        ASSERT_TRUE(before.payment(repeatedIdSale()).success);
    }
    service.sent.clear();
    ClientUnderTest after(Interface::ConfirmModeOn);
    after.appliedConfirmMode = Interface::ConfirmModeOn;
    after.openJournal(journalFolder.path());
    service.reply(paid("4710103925"));
    service.failTransport(2, tr::Tr(QStringLiteral("restTimeout"), QStringLiteral("Нет ответа")));
    service.reply(accepted());
    const Interface::RequestResult result = after.payment(repeatedIdSale());
    EXPECT_EQ(service.trail(base), QStringList{"POST click_pass/payment"});
    EXPECT_EQ(result.message.id(), QStringLiteral("requestRepeatedPaymentId"));
}

TEST(RecentPaymentIdsBound, ForgetsTheOldestFirst) {
    RecentPaymentIds ids(3);
    for (const char *id : {"a", "b", "c"})
        EXPECT_TRUE(ids.remember(QString::fromLatin1(id)));
    EXPECT_FALSE(ids.remember(QStringLiteral("a")));
    EXPECT_TRUE(ids.remember(QStringLiteral("d"))); // "a" goes
    EXPECT_FALSE(ids.remember(QStringLiteral("b")));
    EXPECT_FALSE(ids.remember(QStringLiteral("c")));
    EXPECT_FALSE(ids.remember(QStringLiteral("d")));
    EXPECT_TRUE(ids.remember(QStringLiteral("a")));
    EXPECT_TRUE(ids.remember(QStringLiteral("b"))) << "b went when a came back";
}

TEST(RecentPaymentIdsBound, HoldsAFewThousand) {
    EXPECT_GE(RecentPaymentIds::defaultCapacity, 1000);
    EXPECT_LE(RecentPaymentIds::defaultCapacity, 100000);
}

} // namespace
