/*
 * Runs payments, lone confirm and switchConfirmMode calls and token requests against scripted
 * service replies, then compares the requests sent, the returned result and the log lines. Replies
 * are queued before the call in the order the client will ask: switch, payment, confirm. A client
 * starts with no mode applied, so its first payment also switches; tests that set
 * appliedConfirmMode themselves skip that step and queue no reply for it. The parameterised
 * classes reuse the fixture and run one test body over a table of rows.
 */
#include "clientundertest.h"
#include "expectedresult.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"
#include "tokenpayment.h"
#include "unreadablecode.h"

#include "paymentprocessingrequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tests::doubles;

using clickpass::Interface;
using Level = Log4Qt::Level;

// The text matters only for the switch, which logs it after "Результат переключения: ".
const QJsonObject ok = accepted(QStringLiteral("Успешно"));

// The sum is in hundredths: the default 12345 goes out as "123.45".
PaymentProcessingRequest paymentRequest(qint32 sum = 12345) {
    return tokenPayment(sum, QStringLiteral("880011223344"), QStringLiteral("K-01"));
}

// GoogleTest builds a new fixture for each test and row, so the sent requests and captured lines
// start empty. The client is not a member because the tests construct it with different modes.
class PaymentFlow : public ::testing::Test {
protected:
    ScriptedRestClient service;
    LogCapture capture;
};

TEST_F(PaymentFlow, ConfirmationOnSwitchesOnceAndConfirmsEveryPayment) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    // Five replies for two payments: switch, payment 1001, its confirmation, payment 1002, its
    // confirmation.
    service.reply(ok);
    service.reply(paid(QStringLiteral("1001"), QStringLiteral("card-a")));
    service.reply(ok);
    service.reply(paid(QStringLiteral("1002"), QStringLiteral("card-a")));
    service.reply(ok);

    const Interface::RequestResult first = client.payment(paymentRequest());
    const Interface::RequestResult second = client.payment(paymentRequest());

    // One PUT for two payments shows that the client remembers the applied mode.
    EXPECT_EQ(service.trail(base),
              (QStringList{"PUT click_pass/confirmation/77", "POST click_pass/payment",
                           "POST click_pass/confirm", "POST click_pass/payment",
                           "POST click_pass/confirm"}));
    // Indexes 2 and 4 are the confirmations. Each must name the id from the payment reply just
    // before it, not a remembered earlier one.
    EXPECT_EQ(service.sent[2].body.object(),
              (QJsonObject{{"service_id", "77"}, {"payment_id", "1001"}}));
    EXPECT_EQ(service.sent[4].body.object(),
              (QJsonObject{{"service_id", "77"}, {"payment_id", "1002"}}));
    // The switch names the service in its path, so its body has no fields.
    EXPECT_TRUE(service.sent[0].body.object().isEmpty());
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.paymentId, QStringLiteral("1001"));
    EXPECT_EQ(first.cardType, QStringLiteral("card-a"));
    // The data is the payment's reply, not the confirmation's: a successful confirm must not
    // replace what the payment returned.
    EXPECT_EQ(second.data, paid(QStringLiteral("1002"), QStringLiteral("card-a")));
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeOn);

    // The whole list is compared, so one extra line breaks the test. The switch is logged at info
    // level, once; confirmations are logged at debug level.
    EXPECT_EQ(capture.lines("clickpass"),
              (LogLines{{Level::INFO_INT, "Переключение режима подтверждения операции"},
                        {Level::INFO_INT, "Результат переключения: Успешно"},
                        {Level::DEBUG_INT, "Подтверждение операции: 1001"},
                        {Level::DEBUG_INT, "Подтверждение операции: 1002"}}));
}

TEST_F(PaymentFlow, ConfirmationOffSwitchesOffOnceAndNeverConfirms) {
    ClientUnderTest client(Interface::ConfirmModeOff);
    // No text is given here, so the logged switch result below ends right after the colon and
    // space.
    service.reply(accepted());
    service.reply(paid(QStringLiteral("1001"), QStringLiteral("card-a")));
    service.reply(paid(QStringLiteral("1002"), QStringLiteral("card-a")));

    const Interface::RequestResult first = client.payment(paymentRequest());
    const Interface::RequestResult second = client.payment(paymentRequest());

    EXPECT_EQ(service.trail(base),
              (QStringList{"DELETE click_pass/confirmation/77", "POST click_pass/payment",
                           "POST click_pass/payment"}));
    // Switching off sends no body at all, which is checked apart from a body with no fields.
    EXPECT_FALSE(service.sent[0].bodyGiven);
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeOff);
    EXPECT_EQ(first.paymentId, QStringLiteral("1001"));
    EXPECT_EQ(second.paymentId, QStringLiteral("1002"));
    EXPECT_TRUE(second.success);
    EXPECT_EQ(capture.lines("clickpass"),
              (LogLines{{Level::INFO_INT, "Переключение режима подтверждения операции"},
                        {Level::INFO_INT, "Результат переключения: "}}));
}

TEST_F(PaymentFlow, PaymentBodyCarriesTextsOnly) {
    ClientUnderTest client(Interface::ConfirmModeOff);
    // With the mode already applied no switch is sent, so the payment is request 0 and needs the
    // only reply.
    client.appliedConfirmMode = Interface::ConfirmModeOff;
    service.reply(paid(QStringLiteral("1"), QStringLiteral("card-a")));
    client.payment(paymentRequest(12345));
    // This has to be an ASSERT: the next check indexes sent[0], which does not exist if nothing
    // was sent.
    ASSERT_EQ(service.sent.size(), 1u);
    // The comparison covers the whole object, so an added field or an amount sent as a JSON number
    // fails it.
    EXPECT_EQ(service.sent[0].body.object(), (QJsonObject{{"service_id", "77"},
                                                          {"otp_data", "880011223344"},
                                                          {"amount", "123.45"},
                                                          {"cashbox_code", "K-01"}}));
}

// The sum is in hundredths and the amount is the exact text expected in the request.
struct AmountCase {
    qint32 sum;
    const char *amount;

    // GoogleTest needs row names that are unique and hold only letters, digits and underscores, so
    // a bare "-1" could not serve as one.
    std::string name() const { return sumRowName(sum); }
};

class Amount : public PaymentFlow, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(Amount, HasExactlyTwoDecimals) {
    ClientUnderTest client(Interface::ConfirmModeOff);
    client.appliedConfirmMode = Interface::ConfirmModeOff;
    service.reply(paid(QStringLiteral("1"), QStringLiteral("card-a")));
    client.payment(paymentRequest(GetParam().sum));
    ASSERT_EQ(service.sent.size(), 1u);
    // A missing key gives an undefined value, so the isString check stops both an absent amount
    // and a numeric one. Without it toString would turn either into an empty string and hide the
    // cause.
    const QJsonValue amount = service.sent[0].body.object().value(QStringLiteral("amount"));
    ASSERT_TRUE(amount.isString());
    EXPECT_EQ(amount.toString(), QString::fromLatin1(GetParam().amount));
}

// The rows sit where formatting tends to break. 1 and 5 need zero padding; -1 divided by 100 is 0
// in integer arithmetic, which loses the sign of "-0.01"; the lowest qint32 cannot be negated
// without overflow. That last one is written as -2147483647 - 1 because 2147483648 does not fit an
// int before the minus applies.
INSTANTIATE_TEST_SUITE_P(Sums, Amount,
                         ::testing::Values(AmountCase{1, "0.01"}, AmountCase{5, "0.05"},
                                           AmountCase{100, "1.00"}, AmountCase{0, "0.00"},
                                           AmountCase{-1, "-0.01"}, AmountCase{-500, "-5.00"},
                                           AmountCase{12345, "123.45"},
                                           AmountCase{2147483647, "21474836.47"},
                                           AmountCase{-2147483647 - 1, "-21474836.48"}),
                         RowName());

TEST_F(PaymentFlow, FailedSwitchSendsNoPaymentAndIsRetriedNextTime) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    // A single reply is enough, since the refused switch must end the payment.
    service.reply(refused(-9, QStringLiteral("Сервис занят")));
    const Interface::RequestResult failed = client.payment(paymentRequest());

    EXPECT_EQ(service.trail(base), QStringList{"PUT click_pass/confirmation/77"});
    // The service's own code and text come back to the caller, with the text under the id
    // "undefined" and the refusal kept as data.
    EXPECT_EQ(failed,
              expectedResult(false, -9,
                             tr::Tr(QStringLiteral("undefined"), QStringLiteral("Сервис занят")),
                             refused(-9, QStringLiteral("Сервис занят"))));
    // The mode stays unset after a refusal. This is what makes the next payment try the switch
    // again.
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeNotSet);
    // One refusal gives two lines in this order: an error for the service's reply, then a warning
    // that says which step it stopped.
    EXPECT_EQ(capture.lines("clickpass"),
              (LogLines{{Level::INFO_INT, "Переключение режима подтверждения операции"},
                        {Level::ERROR_INT, "Сервер вернул сообщение об ошибке: Сервис занят"},
                        {Level::WARN_INT, "Ошибка при переключении режима подтверждения: Сервис "
                                          "занят"}}));

    service.reply(ok);
    service.reply(paid(QStringLiteral("1001"), QStringLiteral("card-a")));
    service.reply(ok);
    EXPECT_TRUE(client.payment(paymentRequest()).success);
    // The trail still holds the failed attempt, so the first PUT belongs to the earlier payment
    // and the second to the retry.
    EXPECT_EQ(service.trail(base),
              (QStringList{"PUT click_pass/confirmation/77", "PUT click_pass/confirmation/77",
                           "POST click_pass/payment", "POST click_pass/confirm"}));
}

TEST_F(PaymentFlow, SwitchInTransportFailureIsReturnedAsItCame) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    const tr::Tr text(QStringLiteral("restNoConnection"), QStringLiteral("Нет связи"));
    service.failTransport(7, text);
    const Interface::RequestResult failed = client.payment(paymentRequest());
    // Just the switch went out: a transport failure stops the payment as a refusal does.
    EXPECT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(failed.message, text);
    // Only the last line is compared, so this check says nothing about lines logged before the
    // warning.
    EXPECT_EQ(capture.lines("clickpass").back(),
              LogLine(Level::WARN_INT, "Ошибка при переключении режима подтверждения: Нет связи"));
}

// The reply is raw JSON text, so a row can give payment_id a wrong type or leave it out.
struct ReplyCase {
    const char *name;
    const char *reply;
};

class PaymentWithoutId : public PaymentFlow, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PaymentWithoutId, IsAnIncorrectAnswerAndIsNotConfirmed) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    // With the mode on, an id wrongly accepted would lead to a confirm request and show up in the
    // trail.
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    service.replyRaw(GetParam().reply);
    const Interface::RequestResult result = client.payment(paymentRequest());

    EXPECT_EQ(service.trail(base), QStringList{"POST click_pass/payment"});
    // The code is 0 although the payment failed, so a caller has to look at success and not at the
    // code. The reply is still kept as data.
    EXPECT_EQ(result, expectedResult(false, 0,
                                     tr::Tr(QStringLiteral("requestIncorrectAnswer"),
                                            QStringLiteral("Некорректный ответ от сервера")),
                                     replyObject(GetParam().reply)));
    EXPECT_EQ(capture.lines("clickpass").back(),
              LogLine(Level::ERROR_INT, "Некорректный ответ от сервера"));
}

// Four rows have no error_code and the other two have 0, and the outcome is the same: it is the
// unusable id that decides. A negative number is refused, while the positive whole number in the
// next test is taken.
INSTANTIATE_TEST_SUITE_P(Replies, PaymentWithoutId,
                         ::testing::Values(ReplyCase{"noId", R"({"error_code":0})"},
                                           ReplyCase{"fractionId", R"({"payment_id":12.5})"},
                                           ReplyCase{"booleanId", R"({"payment_id":true})"},
                                           ReplyCase{"emptyId", R"({"payment_id":""})"},
                                           ReplyCase{"negativeId",
                                                     R"({"error_code":0,"payment_id":-4})"},
                                           ReplyCase{"emptyObject", "{}"}),
                         RowName());

TEST_F(PaymentFlow, NumericPaymentIdIsConfirmedAsText) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    // This id is above 4294967295, so it does not fit 32 bits, and printing it as a double with
    // default precision would give "4.7101e+09". It must reach the result digit for digit.
    service.replyRaw(R"({"error_code":0,"payment_id":4710103925})");
    service.reply(ok);
    const Interface::RequestResult result = client.payment(paymentRequest());
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.paymentId, QStringLiteral("4710103925"));
    ASSERT_EQ(service.sent.size(), 2u);
    // A QJsonValue holding text does not equal one holding a number, so this also checks the type
    // sent.
    EXPECT_EQ(service.sent[1].body.object().value(QStringLiteral("payment_id")),
              QJsonValue(QStringLiteral("4710103925")));
}

TEST_F(PaymentFlow, PaymentInTransportFailureKeepsItsMessage) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    const tr::Tr text(QStringLiteral("restTimeout"), QStringLiteral("Превышено время ожидания"));
    service.failTransport(28, text);
    const Interface::RequestResult result = client.payment(paymentRequest());
    EXPECT_EQ(service.sent.size(), 1u);
    // The transport's 28 does not become the result code, which stays 0; the failure is told by
    // success and the message.
    EXPECT_EQ(result, expectedResult(false, 0, text));
    // The message is logged once, as an error, with no second warning about the payment.
    EXPECT_EQ(capture.lines("clickpass"),
              (LogLines{{Level::ERROR_INT, QStringLiteral("Превышено время ожидания")}}));
}

struct RefusalWithIdCase {
    const char *name;
    int errorStatus; // 0: a completed exchange
    const char *body;
    // The code expected in the result: the reply's own number, or unreadableErrorCode where
    // error_code is not a whole number.
    int code;
};

class RefusedPaymentWithId : public PaymentFlow,
                             public ::testing::WithParamInterface<RefusalWithIdCase> {};

// The host is told the payment was refused, so nothing may capture it.
TEST_P(RefusedPaymentWithId, IsNeitherConfirmedNorReversed) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    const tr::Tr httpText(QStringLiteral("restClientHttpError"),
                          QStringLiteral("Сервер вернул ошибку HTTP 500"));
    // The same kind of body arrives either as a completed exchange or together with a transport
    // error, and both must end alike.
    if (GetParam().errorStatus == 0)
        service.replyRaw(GetParam().body);
    else
        service.failWithBody(GetParam().errorStatus, httpText, GetParam().body);
    // This reply should stay unused. It lets a wrongly sent confirmation get an answer, so the
    // mistake shows plainly in the trail.
    service.reply(ok);
    const Interface::RequestResult result = client.payment(paymentRequest());
    EXPECT_EQ(service.trail(base), QStringList{"POST click_pass/payment"});
    // The id 2002 is passed on even though the payment was refused. In the HTTP 500 row the body's
    // error_note wins over httpText.
    EXPECT_EQ(result, expectedResult(false, GetParam().code,
                                     tr::Tr(QStringLiteral("undefined"), QStringLiteral("Отказ")),
                                     replyObject(GetParam().body), QStringLiteral("2002")));
}

// "00", 1.5 and false are not whole JSON numbers. QJsonValue::toInt would turn each into its
// default 0, the code of a success, so these rows guard against taking a refusal for a payment.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedPaymentWithId,
    ::testing::Values(
        RefusalWithIdCase{"refusal", 0,
                          R"({"error_code":-5017,"error_note":"Отказ","payment_id":"2002"})",
                          -5017},
        RefusalWithIdCase{"unusableCode", 0,
                          R"({"error_code":"00","error_note":"Отказ","payment_id":"2002"})",
                          unreadableErrorCode},
        RefusalWithIdCase{"fractionCode", 0,
                          R"({"error_code":1.5,"error_note":"Отказ","payment_id":"2002"})",
                          unreadableErrorCode},
        RefusalWithIdCase{"booleanCode", 0,
                          R"({"error_code":false,"error_note":"Отказ","payment_id":"2002"})",
                          unreadableErrorCode},
        RefusalWithIdCase{"underHttp500", 4,
                          R"({"error_code":-5,"error_note":"Отказ","payment_id":"2002"})", -5}),
    RowName());

TEST_F(PaymentFlow, FailedConfirmationReturnsItsOwnResultAndSendsNothingMore) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    service.reply(paid(QStringLiteral("3003"), QStringLiteral("card-a")));
    // The payment itself succeeded; the refusal below answers its confirmation.
    service.reply(refused(-30, QStringLiteral("Не подтверждено")));
    const Interface::RequestResult result = client.payment(paymentRequest());

    EXPECT_EQ(service.trail(base),
              (QStringList{"POST click_pass/payment", "POST click_pass/confirm"}));
    // Nothing of the payment's reply.
    EXPECT_EQ(result,
              expectedResult(false, -30,
                             tr::Tr(QStringLiteral("undefined"), QStringLiteral("Не подтверждено")),
                             refused(-30, QStringLiteral("Не подтверждено"))));
    // The payment's reply named "card-a", so an empty card type shows that the confirmation's
    // result replaced the payment's instead of being merged into it.
    EXPECT_TRUE(result.cardType.isEmpty());
    EXPECT_EQ(capture.lines("clickpass").back(),
              LogLine(Level::WARN_INT, "Ошибка при подтверждении операции: Не подтверждено"));
}

TEST_F(PaymentFlow, ConfirmSendsNothingUnlessModeIsOn) {
    // The client is built with the mode on in both rounds, so it is the applied mode that counts,
    // not the one asked for.
    for (const Interface::ConfirmModeState applied :
         {Interface::ConfirmModeOff, Interface::ConfirmModeNotSet}) {
        ClientUnderTest client(Interface::ConfirmModeOn);
        client.appliedConfirmMode = applied;
        EXPECT_EQ(client.confirm(QStringLiteral("1")), Interface::RequestResult());
    }
    // Both clients report to the same service and log, so one check after the loop covers both
    // rounds.
    EXPECT_TRUE(service.sent.empty());
    EXPECT_TRUE(capture.lines("clickpass").empty());
}

TEST_F(PaymentFlow, SwitchOnceAppliedSendsNothing) {
    ClientUnderTest client(Interface::ConfirmModeOn);
    // The applied mode differs from the requested one on purpose: once a mode is applied,
    // switchConfirmMode does not compare the two and sends nothing.
    client.appliedConfirmMode = Interface::ConfirmModeOff;
    EXPECT_EQ(client.switchConfirmMode(), Interface::RequestResult());
    EXPECT_TRUE(service.sent.empty());
    EXPECT_TRUE(capture.lines("clickpass").empty());
}

// payment reaches confirm through the virtual table.
class RefusingConfirmClient : public ClientUnderTest {
public:
    // Ignores the id and sends nothing. The local variable hides the helper function refused
    // inside this method.
    RequestResult confirm(const QString &) const override {
        RequestResult refused;
        refused.success = false;
        refused.code = 42;
        refused.message = tr::Tr(QStringLiteral("test"), QStringLiteral("подмена"));
        return refused;
    }
};

TEST_F(PaymentFlow, DerivedConfirmDecidesThePayment) {
    RefusingConfirmClient client;
    // The applied mode alone brings payment to its confirm step, without a switch request.
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    service.reply(paid(QStringLiteral("1"), QStringLiteral("card-a")));
    const Interface::RequestResult result = client.payment(paymentRequest());
    // No scripted reply contains 42, so the code can only come from the override.
    EXPECT_EQ(result.code, 42);
    // The single request is the payment; the base confirm would have sent a second one.
    EXPECT_EQ(service.sent.size(), 1u);
}

// An empty token means that the reply held no usable one.
struct TokenCase {
    const char *name;
    const char *reply;
    const char *token;
};

class Token : public PaymentFlow, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(Token, IsTheOtpTextOfTheBaseUrl) {
    ClientUnderTest client;
    service.replyRaw(GetParam().reply);
    EXPECT_EQ(client.getToken(), QString::fromUtf8(GetParam().token));
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].verb, QStringLiteral("GET"));
    // The request goes to the base address itself with nothing appended, and without headers.
    EXPECT_EQ(service.sent[0].url, QUrl(base));
    EXPECT_TRUE(service.sent[0].headers.isEmpty());
}

// An error_code beside the otp is ignored: -1 with "55" still gives "55". A numeric otp is not
// converted to text but gives an empty token, as does a missing one or an empty reply.
INSTANTIATE_TEST_SUITE_P(Replies, Token,
                         ::testing::Values(TokenCase{"text", R"({"otp":"123456"})", "123456"},
                                           TokenCase{"withErrorCode",
                                                     R"({"error_code":-1,"otp":"55"})", "55"},
                                           TokenCase{"number", R"({"otp":123456})", ""},
                                           TokenCase{"absent", R"({"error_code":0})", ""},
                                           TokenCase{"emptyReply", "", ""}),
                         RowName());

TEST_F(PaymentFlow, TokenIsEmptyWhenTheServiceCannotBeReached) {
    ClientUnderTest client;
    service.failTransport(7,
                          tr::Tr(QStringLiteral("restNoConnection"), QStringLiteral("Нет связи")));
    // The caller gets the same empty text as for a reply without an otp, so the return value does
    // not tell the two apart.
    EXPECT_TRUE(client.getToken().isEmpty());
}

} // namespace
