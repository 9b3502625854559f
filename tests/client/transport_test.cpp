/*
 * Scripts one reply or failure into a fake REST client, sends a request through the client under
 * test, and checks both what came back and what went out. On the way in, a reply is turned into a
 * success flag, a code, a message, the reply object, a payment id and a card type, and refusals
 * and unusable replies also leave one log line. On the way out, the method decides verb, body and
 * headers. The last tests cover the factory that supplies the REST client; its creator is shared
 * by the whole process, so a replacement left behind would reach later tests.
 */
#include "clientundertest.h"
#include "expectedresult.h"
#include "logcapture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"
#include "unreadablecode.h"

#include "mockfactory.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tests::doubles;

using clickpass::Interface;
using Level = Log4Qt::Level;

const tr::Tr incorrectAnswer(QStringLiteral("requestIncorrectAnswer"),
                             QStringLiteral("Некорректный ответ от сервера"));
// The log line says more than the message in the result: the words in brackets appear only here,
// so the two texts are compared separately.
const QString noDataLine = QStringLiteral("Некорректный ответ от сервера (нет данных)");

class Transport : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the scripted service and the
    // log capture both outlive the client that uses them.
    ScriptedRestClient service;
    LogCapture capture;
    ClientUnderTest client;

    // Sends one fixed payment request, so the outcome depends only on what the test scripted into
    // the service beforehand. The script has to be in place before this call, because the exchange
    // is finished when it returns.
    Interface::RequestResult send() {
        QJsonObject body;
        body.insert(QStringLiteral("k"), QStringLiteral("v"));
        return client.sendRequest(Interface::Payment, QStringLiteral("click_pass/payment"), body);
    }
};

TEST_F(Transport, SuccessfulReplyIsTakenWhole) {
    // The "extra" array is a member the result has no field for; it has to survive in the reply
    // object all the same.
    const QByteArray reply =
        R"({"error_code":0,"payment_id":"4710","card_type":"card-a","extra":[1,2]})";
    service.replyRaw(reply);
    const Interface::RequestResult result = send();
    EXPECT_EQ(result,
              expectedResult(true, 0, tr::Tr(), replyObject(reply), QStringLiteral("4710")));
    // The card type is not among the values handed to expectedResult, so it needs a check of its
    // own.
    EXPECT_EQ(result.cardType, QStringLiteral("card-a"));
    EXPECT_TRUE(capture.lines("clickpass").empty());
    EXPECT_EQ(service.clientsAlive, 0) << "the REST client outlived its request";
}

// The status 28 does not surface as the result's code, which stays 0: a code there comes from the
// service, and here the service said nothing. Only the text tells the caller what happened.
TEST_F(Transport, TransportFailureKeepsTheClientsTextAndLogsNothing) {
    const tr::Tr text(QStringLiteral("restTimeout"), QStringLiteral("Превышено время ожидания"));
    service.failTransport(28, text);
    const Interface::RequestResult result = send();
    EXPECT_EQ(result, expectedResult(false, 0, text));
    EXPECT_TRUE(result.cardType.isEmpty());
    EXPECT_TRUE(capture.lines("clickpass").empty());
}

struct UnusableCase {
    const char *name;
    const char *reply;
};

// Inherits the fixture for send() and the scripted service, and the parameter interface for
// GetParam(); the other parameterised fixtures below are built the same way.
class UnusableReply : public Transport, public ::testing::WithParamInterface<UnusableCase> {};

// Each reply gives the same failure with code 0 and exactly one error line, whether it is broken
// JSON or valid JSON of the wrong shape.
TEST_P(UnusableReply, IsAnIncorrectAnswer) {
    service.replyRaw(GetParam().reply);
    const Interface::RequestResult result = send();
    EXPECT_EQ(result, expectedResult(false, 0, incorrectAnswer));
    EXPECT_EQ(capture.lines("clickpass"), (LogLines{{Level::ERROR_INT, noDataLine}}));
}

// An empty object is refused here, while an object that merely lacks "error_code" counts as a
// success in the ErrorCode rows. An array is refused even when a payment sits inside it, since
// nothing is dug out of it.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnusableReply,
    ::testing::Values(UnusableCase{"empty", ""}, UnusableCase{"notJson", "not json"},
                      UnusableCase{"array", "[1,2]"}, UnusableCase{"emptyObject", "{}"},
                      UnusableCase{"arrayOfAPayment", "[{\"payment_id\":\"1\"}]"},
                      UnusableCase{"string", "\"text\""},
                      UnusableCase{"cutShort", "{\"payment_id\":"}),
    RowName());

// A row's reply, and the outcome it must give. All the replies carry payment id "9", so the test
// can demand that a refusal keeps its id and reply object just as a success does.
struct ErrorCodeCase {
    const char *name;
    const char *reply;
    bool success;
    int code;
    const char *note; // logged and made the message when the code is not 0
};

class ErrorCode : public Transport, public ::testing::WithParamInterface<ErrorCodeCase> {};

TEST_P(ErrorCode, DecidesSuccess) {
    const ErrorCodeCase &c = GetParam();
    service.replyRaw(c.reply);
    const Interface::RequestResult result = send();
    // A success carries an empty message even if the row had a note; a refusal carries the
    // service's own note under the key "undefined", and that note may be empty.
    const tr::Tr message =
        c.success ? tr::Tr() : tr::Tr(QStringLiteral("undefined"), QString::fromUtf8(c.note));
    EXPECT_EQ(result, expectedResult(c.success, c.code, message, replyObject(c.reply),
                                     QStringLiteral("9")));
    EXPECT_FALSE(result.exchangeFailed);
    if (c.success) {
        EXPECT_TRUE(capture.lines("clickpass").empty());
    } else {
        // The note goes in through a single arg() call, which does not look for placeholders in
        // the inserted text. The note "%1 x" must therefore be logged as it stands; a second arg()
        // on the finished line would replace its %1.
        const QString line =
            QStringLiteral("Сервер вернул сообщение об ошибке: %1").arg(QString::fromUtf8(c.note));
        EXPECT_EQ(capture.lines("clickpass"), (LogLines{{Level::ERROR_INT, line}}));
    }
}

// A missing or null code means success, and digits in a text count as a number: "0" succeeds, "-5"
// gives -5. 3.0 is whole and gives 3, while 2.5 is not and gives unreadableErrorCode, still a
// refusal. A note that is not a text, such as 7, is treated as no note, but the refusal with code
// 4 stands.
INSTANTIATE_TEST_SUITE_P(
    Replies, ErrorCode,
    ::testing::Values(
        ErrorCodeCase{"zero", R"({"error_code":0,"payment_id":"9"})", true, 0, ""},
        ErrorCodeCase{"absent", R"({"payment_id":"9"})", true, 0, ""},
        ErrorCodeCase{"zeroAsText", R"({"error_code":"0","payment_id":"9"})", true, 0, ""},
        ErrorCodeCase{"null", R"({"error_code":null,"payment_id":"9"})", true, 0, ""},
        ErrorCodeCase{"negativeAsText",
                      R"({"error_code":"-5","payment_id":"9","error_note":"Текстом"})", false, -5,
                      "Текстом"},
        ErrorCodeCase{"fraction", R"({"error_code":2.5,"payment_id":"9","error_note":"Дробь"})",
                      false, unreadableErrorCode, "Дробь"},
        ErrorCodeCase{"negativeWithNote",
                      R"({"error_code":-31,"payment_id":"9","error_note":"Нет денег"})", false, -31,
                      "Нет денег"},
        ErrorCodeCase{"negativeWithoutNote", R"({"error_code":-16,"payment_id":"9"})", false, -16,
                      ""},
        ErrorCodeCase{"noteNotText", R"({"error_code":4,"payment_id":"9","error_note":7})", false,
                      4, ""},
        ErrorCodeCase{"wholeDoubleWithPlaceholderNote",
                      R"({"error_code":3.0,"payment_id":"9","error_note":"%1 x"})", false, 3,
                      "%1 x"}),
    RowName());

struct HttpErrorCase {
    const char *name;
    const char *body; // what came with the error status
    int code;         // 0: a transport failure with the REST client's text
    const char *note;
};

class HttpErrorStatus : public Transport, public ::testing::WithParamInterface<HttpErrorCase> {};

// Only the service's refusal is taken from a failed exchange; the rest of it
// stays a transport failure, and neither ever becomes a success.
TEST_P(HttpErrorStatus, CarriesTheServicesRefusalOrStaysATransportFailure) {
    const HttpErrorCase &c = GetParam();
    const tr::Tr httpText(QStringLiteral("restClientHttpError"),
                          QStringLiteral("Сервер вернул ошибку HTTP 400"));
    // The status 4 passed here must not show up as the result's code: that is either the body's
    // own refusal code or 0.
    service.failWithBody(4, httpText, c.body);
    const Interface::RequestResult result = send();
    // Checked before the branch because it holds in both: even with a readable refusal in the
    // body, the exchange itself failed. The same refusal in an ordinary reply leaves this flag
    // false.
    EXPECT_TRUE(result.exchangeFailed) << "a refusal read from it is not a settled one";
    if (c.code == 0) {
        EXPECT_EQ(result, expectedResult(false, 0, httpText));
        EXPECT_TRUE(capture.lines("clickpass").empty());
    } else {
        const QString note = QString::fromUtf8(c.note);
        EXPECT_EQ(result, expectedResult(false, c.code, tr::Tr(QStringLiteral("undefined"), note),
                                         replyObject(c.body), QStringLiteral("9")));
        EXPECT_EQ(capture.lines("clickpass"),
                  (LogLines{{Level::ERROR_INT,
                             QStringLiteral("Сервер вернул сообщение об ошибке: %1").arg(note)}}));
    }
}

// With {"error_code":-31,...} the note replaces the HTTP text and id "9" is kept. With
// "error_code":0 or no code the body claims success, yet the HTTP text stays and the id is not
// passed on. In the last row the -1 sits inside an array, so it is no refusal either.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpErrorStatus,
    ::testing::Values(
        HttpErrorCase{"refusal", R"({"error_code":-31,"error_note":"Нет денег","payment_id":"9"})",
                      -31, "Нет денег"},
        HttpErrorCase{"refusalAsText", R"({"error_code":"-7","error_note":"Нет","payment_id":"9"})",
                      -7, "Нет"},
        HttpErrorCase{"unreadableCode", R"({"error_code":true,"error_note":"Да","payment_id":"9"})",
                      unreadableErrorCode, "Да"},
        HttpErrorCase{"zeroCode", R"({"error_code":0,"payment_id":"9"})", 0, ""},
        HttpErrorCase{"noCode", R"({"payment_id":"9"})", 0, ""},
        HttpErrorCase{"plainText", "internal server error", 0, ""},
        HttpErrorCase{"empty", "", 0, ""}, HttpErrorCase{"array", R"([{"error_code":-1}])", 0, ""}),
    RowName());

// The value is pasted into the reply unquoted, so a row for a text brings its own quotes: "0" in
// quotes tests a text, a bare 0 a number. An empty "taken" means that no id was accepted.
struct PaymentIdCase {
    const char *name;
    const char *value; // JSON text of "payment_id"
    const char *taken;
};

class PaymentIdReading : public Transport, public ::testing::WithParamInterface<PaymentIdCase> {};

// An id that cannot be taken does not undo the success: for 12.5 the result is still a success
// with code 0, only its payment id is empty. Callers therefore cannot infer an id from success
// alone.
TEST_P(PaymentIdReading, TakesTextsAndWholeNumbers) {
    const QByteArray reply =
        QByteArray(R"({"error_code":0,"payment_id":)") + GetParam().value + "}";
    service.replyRaw(reply);
    const Interface::RequestResult result = send();
    EXPECT_EQ(result, expectedResult(true, 0, tr::Tr(), replyObject(reply),
                                     QString::fromUtf8(GetParam().taken)));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PaymentIdReading,
    ::testing::Values(
        PaymentIdCase{"text", R"("4710103925")", "4710103925"},
        PaymentIdCase{"lettersText", R"("abc")", ""},
        // The fiscal request carries an id as a double: past 2^53 - 1 it would
        // reach another payment, so such an id is never taken.
        PaymentIdCase{"largestCarriedText", R"("9007199254740991")", "9007199254740991"},
        PaymentIdCase{"twoToThe53Text", R"("9007199254740992")", ""},
        PaymentIdCase{"roundedByADoubleText", R"("42777777777777742")", ""},
        PaymentIdCase{"largest64BitText", R"("9223372036854775807")", ""},
        PaymentIdCase{"past64Bits", R"("9223372036854775808")", ""},
        PaymentIdCase{"zeroText", R"("0")", "0"}, PaymentIdCase{"emptyText", R"("")", ""},
        PaymentIdCase{"wholeNumber", "4710103925", "4710103925"}, PaymentIdCase{"zero", "0", "0"},
        PaymentIdCase{"exponentWhole", "4.710103925e9", "4710103925"},
        PaymentIdCase{"largestBelow2To52", "4503599627370495", "4503599627370495"},
        PaymentIdCase{"twoToThe52", "4503599627370496", ""},
        // Parsed, it is 4503599627370498: the half is gone.
        PaymentIdCase{"halfAbove2To52", "4503599627370497.5", ""},
        PaymentIdCase{"halfBelow2To52", "4503599627370494.5", ""},
        PaymentIdCase{"twoToThe53", "9007199254740992", ""},
        PaymentIdCase{"pastLargestExact", "9007199254740993", ""},
        // Read as a double, it rounds to 2^53 and would name another payment.
        PaymentIdCase{"pastLargestExactAsReal", "9007199254740993.0", ""},
        PaymentIdCase{"huge", "1e300", ""}, PaymentIdCase{"fraction", "12.5", ""},
        PaymentIdCase{"negative", "-7", ""}, PaymentIdCase{"boolean", "true", ""},
        PaymentIdCase{"null", "null", ""}, PaymentIdCase{"array", "[\"1\"]", ""},
        PaymentIdCase{"object", "{\"id\":\"1\"}", ""},
        PaymentIdCase{"escapeSequence", R"("4710\u001b[2J")", ""},
        PaymentIdCase{"nul", R"("47\u0000")", ""}, PaymentIdCase{"lineFeed", R"("47\n10")", ""},
        PaymentIdCase{"delete", R"("47\u007f")", ""},
        PaymentIdCase{"nextLine", R"("47\u0085")", ""},
        PaymentIdCase{"lastC1", R"("47\u009f")", ""},
        PaymentIdCase{"noBreakSpace", R"("47\u00a0")", ""}),
    RowName());

// The number 5 is not turned into the text "5"; the field stays empty.
TEST_F(Transport, CardTypeIsTakenOnlyAsText) {
    service.replyRaw(R"({"payment_id":"1","card_type":5})");
    EXPECT_TRUE(send().cardType.isEmpty());
}

struct MethodCase {
    const char *name;
    Interface::Method method;
    const char *verb;
    bool bodySent;
    bool headersSent;
};

class MethodOnTheWire : public Transport, public ::testing::WithParamInterface<MethodCase> {};

// The same non-empty body is passed for every method, so a method that must not send one is seen
// to drop it. The address is the configured base with the path appended, "a/b" giving /api/a/b.
TEST_P(MethodOnTheWire, ChoosesVerbBodyAndHeaders) {
    const MethodCase &c = GetParam();
    service.reply(paid(QStringLiteral("1")));
    const QJsonObject body{{QStringLiteral("service_id"), QStringLiteral("77")}};
    client.sendRequest(c.method, QStringLiteral("a/b"), body);

    ASSERT_EQ(service.sent.size(), 1u);
    const SentRequest &sent = service.sent.front();
    EXPECT_EQ(sent.verb, QString::fromLatin1(c.verb));
    EXPECT_EQ(sent.timeout, 7);
    EXPECT_EQ(sent.url.toEncoded(), QByteArray("http://127.0.0.1:9/api/a/b"));
    if (c.bodySent) {
        // A method without a body may either give none or give an empty document; both pass here.
        // DeleteRequestsCarryNoBody is stricter and demands that DELETE gives none.
        EXPECT_EQ(sent.body.object(), body);
    } else if (sent.bodyGiven) {
        EXPECT_TRUE(sent.body.isEmpty()) << "the token fetch carries an empty document";
    }
    if (c.headersSent) {
        EXPECT_EQ(sent.headers.size(), 3);
        EXPECT_EQ(sent.headers.value(QStringLiteral("Accept")), "application/json");
        EXPECT_EQ(sent.headers.value(QStringLiteral("Content-Type")), "application/json");
        // Only the beginning of the value is fixed here; AuthComesFromTheVirtualOperation checks a
        // complete one.
        EXPECT_TRUE(
            sent.headers.value(QStringLiteral("Auth")).startsWith(QStringLiteral("merchant-5:")));
    } else {
        EXPECT_TRUE(sent.headers.isEmpty());
    }
}

// The token request is the one row without headers, so it goes out without "Auth" as well. Two
// methods share DELETE and are told apart on the wire by their path alone.
INSTANTIATE_TEST_SUITE_P(
    Methods, MethodOnTheWire,
    ::testing::Values(MethodCase{"payment", Interface::Payment, "POST", true, true},
                      MethodCase{"confirm", Interface::Confirm, "POST", true, true},
                      MethodCase{"reversal", Interface::Reversal, "DELETE", false, true},
                      MethodCase{"confirmationOn", Interface::ConfirmationOn, "PUT", true, true},
                      MethodCase{"confirmationOff", Interface::ConfirmationOff, "DELETE", false,
                                 true},
                      MethodCase{"token", Interface::Token, "GET", false, false},
                      MethodCase{"ofdData", Interface::OfdData, "POST", true, true}),
    RowName());

TEST_F(Transport, DeleteRequestsCarryNoBody) {
    // One reply is scripted for each of the two requests that follow.
    service.reply(paid(QStringLiteral("1")));
    service.reply(paid(QStringLiteral("1")));
    const QJsonObject body{{QStringLiteral("x"), 1}};
    client.sendRequest(Interface::Reversal, QStringLiteral("r"), body);
    client.sendRequest(Interface::ConfirmationOff, QStringLiteral("c"), body);
    ASSERT_EQ(service.sent.size(), 2u);
    EXPECT_FALSE(service.sent[0].bodyGiven);
    EXPECT_FALSE(service.sent[1].bodyGiven);
}

// Replaces the computed header with a constant, so the test can compare the whole value.
class FixedAuthClient : public ClientUnderTest {
public:
    QString getAuthHeader() const override { return QStringLiteral("fixed:auth:1"); }
};

// Sends through its own client instead of the fixture's, while the fixture's service still records
// the request. If sendRequest built the header without the virtual call, the constant would not
// arrive.
TEST_F(Transport, AuthComesFromTheVirtualOperation) {
    FixedAuthClient fixed;
    service.reply(paid(QStringLiteral("1")));
    fixed.sendRequest(Interface::Confirm, QStringLiteral("click_pass/confirm"), QJsonObject());
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].headers.value(QStringLiteral("Auth")), "fixed:auth:1");
}

TEST(TransportFactory, StartsWithTheDefaultCreator) {
    using Plain = QSharedPointer<RestClient> (*)();
    // target() gives null unless the stored callable has exactly this function pointer type, so
    // even a lambda with the same signature would fail the next check. That check must stay ahead
    // of the dereference.
    const Plain *target = MockFactory<RestClient>::creator.target<Plain>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, &MockFactory<RestClient>::defaultCreator);
}

TEST(TransportFactory, EmptyCreatorThrowsAndSendsNothing) {
    ScriptedRestClient service;
    ClientUnderTest client;
    // Emptied only once both objects exist, so the exception can come only from the request.
    // Calling a std::function that holds nothing throws std::bad_function_call, and sendRequest
    // has to let it through to its caller.
    MockFactory<RestClient>::creator = nullptr;
    EXPECT_THROW(client.sendRequest(Interface::Payment, QStringLiteral("p"), QJsonObject()),
                 std::bad_function_call);
    EXPECT_TRUE(service.sent.empty());
}

// Both pointers are held at once, so differing addresses prove two objects and not one address
// used twice. There must be no parent, since a QObject parent would delete the client that the
// shared pointer already owns.
TEST(TransportFactory, DefaultCreatorMakesAFreshPlainClient) {
    const QSharedPointer<RestClient> first = MockFactory<RestClient>::defaultCreator();
    const QSharedPointer<RestClient> second = MockFactory<RestClient>::defaultCreator();
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->getErrorStatus(), 0);
}

} // namespace
