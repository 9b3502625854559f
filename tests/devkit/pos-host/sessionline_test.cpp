/*
 * Feeds single lines of the JSON session protocol to handleSessionLine and checks both the answer
 * and what reached the processing. The fixture's run() also holds each answer to its framing, one
 * JSON object on one line, while the fake records payments, cancels and messages. Good lines come
 * first, one operation at a time; then a table of bad lines, each of which must give an error and
 * reach nothing.
 */
#include "fakeprocessing.h"
#include "rowname.h"
#include "sessionline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using poshost::handleSessionLine;

namespace {

using tests::doubles::FakeProcessing;

class SessionLine : public ::testing::Test {
protected:
    // The output must be one JSON object on one line; returns it parsed.
    QJsonObject run(const QByteArray &line) {
        const QByteArray output = handleSessionLine(processing, line, metaData);
        // Whoever reads the session line by line relies on this: one line break at the end and
        // none inside, even when the input held one.
        EXPECT_TRUE(output.endsWith('\n'));
        EXPECT_EQ(output.count('\n'), 1) << output.toStdString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(output, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << output.toStdString();
        EXPECT_TRUE(document.isObject());
        return document.object();
    }

    // Counts what reached the processing by any of the three ways, so that zero proves a refused
    // line had no effect.
    size_t calls() const {
        return processing.payments.size() + processing.cancels.size() + processing.messages.size();
    }

    // GoogleTest builds a new fixture for each test, so the records start empty and the first
    // payment is answered with rrn fake-1.
    FakeProcessing processing;
    QJsonObject metaData{{"IID", "FakePayment"}, {"className", "FakePaymentPlugin"}};
};

TEST_F(SessionLine, PayBuildsTheRequestAndAnswersWithTheAnswer) {
    const QJsonObject out = run(
        R"({"op":"pay","sum":12345,"token":"T","cashbox":"K1","valut":860,"type":3,"id":"a1"})");

    // ASSERT rather than EXPECT: front() of an empty container is undefined, so the test must stop
    // here if no payment came.
    ASSERT_EQ(processing.payments.size(), 1u);
    const PaymentProcessingRequest &request = processing.payments.front();
    EXPECT_EQ(request.sum, 12345);
    EXPECT_EQ(request.scanData, "T");
    EXPECT_EQ(request.cashboxCode, "K1");
    EXPECT_EQ(request.valutCode, 860);
    EXPECT_EQ(request.type, PaymentProcessingRequest::Reversal);

    EXPECT_EQ(out.value("success"), true);
    EXPECT_EQ(out.value("rrn"), "fake-1");
    EXPECT_EQ(out.value("message").toObject().value("ru"), "Оплачено, спасибо");
    // The operator [] or value() of a missing key gives Undefined, which is not null, so the phone
    // member must be present and hold null.
    EXPECT_TRUE(out.value("additionalInfo").toObject().value("phone").isNull());
    // The caller's id comes back as it was sent, which lets answers be matched to lines; other
    // tests send a number and an array.
    EXPECT_EQ(out.value("id"), "a1");
}

// The host names the payment that a request of another type concerns.
TEST_F(SessionLine, PayOfAnotherTypeCarriesItsRrn) {
    run(R"({"op":"pay","sum":500,"token":"T","cashbox":"K1","type":3,"rrn":"4710"})");

    ASSERT_EQ(processing.payments.size(), 1u);
    EXPECT_EQ(processing.payments.front().type, PaymentProcessingRequest::Reversal);
    EXPECT_EQ(processing.payments.front().rrn, "4710");
}

TEST_F(SessionLine, PayDefaultsToPaymentTypeAndNoCurrency) {
    // Token and cashbox are empty but present, which is enough; type, valut and rrn are left out
    // and take their defaults.
    run(R"({"op":"pay","sum":1,"token":"","cashbox":""})");
    ASSERT_EQ(processing.payments.size(), 1u);
    EXPECT_EQ(processing.payments.front().type, PaymentProcessingRequest::Payment);
    EXPECT_EQ(processing.payments.front().valutCode, 0);
    EXPECT_TRUE(processing.payments.front().rrn.isEmpty());
}

TEST_F(SessionLine, CancelPassesRrnAndSum) {
    const QJsonObject out = run(R"({"op":"cancel","rrn":"77","sum":500,"valut":860})");

    ASSERT_EQ(processing.cancels.size(), 1u);
    EXPECT_EQ(processing.cancels.front().rrn, "77");
    EXPECT_EQ(processing.cancels.front().sum, 500);
    EXPECT_EQ(processing.cancels.front().valutCode, 860);
    EXPECT_EQ(out.value("success"), true);
    EXPECT_EQ(out.value("additionalInfo").toObject().value("rrn"), "77");
}

TEST_F(SessionLine, MessageIsHandedOverUnchangedMalformedOnesIncluded) {
    // Deliberately off: the message type has capitals, rrn is a number and there is an extra
    // member. The session must pass it on as it is and leave the judgement to the processing,
    // which answers false.
    const QJsonObject message{{"messagetype", "SendOfdData"},
                              {"payload", QJsonObject{{"rrn", 15}, {"extra", QJsonArray{1}}}}};
    const QJsonObject line{{"op", "message"}, {"message", message}, {"id", 9}};

    const QJsonObject out = run(QJsonDocument(line).toJson(QJsonDocument::Compact));

    ASSERT_EQ(processing.messages.size(), 1u);
    EXPECT_EQ(processing.messages.front(), message.toVariantMap());
    // Compares the whole object, so a member beyond delivered and id would fail the test.
    EXPECT_EQ(out, QJsonObject({{"delivered", false}, {"id", 9}}));
}

TEST_F(SessionLine, DeliveredFiscalDataAnswersTrue) {
    const QJsonObject out = run(
        R"({"op":"message","message":{"messagetype":"sendofddata","payload":{"rrn":"5","fiscalData":{"qr":"q"}}}})");
    // No id was sent, so the answer must not contain one, not even as null.
    EXPECT_EQ(out, QJsonObject({{"delivered", true}}));
}

TEST_F(SessionLine, InfoDescribesThePlugin) {
    // The id is an array here: any JSON value is echoed, not just text and numbers.
    const QJsonObject out = run(R"({"op":"info","id":[1,2]})");

    EXPECT_EQ(out.value("iid"), "FakePayment");
    EXPECT_EQ(out.value("className"), "FakePaymentPlugin");
    EXPECT_EQ(out.value("paymentTypes"), QJsonArray({1, 3}));
    EXPECT_EQ(out.value("id"), QJsonArray({1, 2}));
}

TEST_F(SessionLine, WindowsLineEndingIsAccepted) {
    // Ends in CR LF; the CR left before the line break must not make the JSON invalid.
    const QJsonObject out = run("{\"op\":\"cancel\",\"rrn\":\"1\"}\r\n");
    EXPECT_FALSE(out.contains("error"));
    EXPECT_EQ(processing.cancels.size(), 1u);
}

TEST_F(SessionLine, LinesInOneSessionReachTheSameProcessing) {
    run(R"({"op":"pay","sum":1,"token":"a","cashbox":"k"})");
    const QJsonObject second = run(R"({"op":"pay","sum":2,"token":"b","cashbox":"k"})");
    // The second payment is numbered fake-2, which shows that both lines reached one object; a new
    // one would answer fake-1 again.
    EXPECT_EQ(second.value("rrn"), "fake-2");
}

struct BadLine {
    const char *name;
    // A QByteArray and not a C string, because the binary case starts with a zero byte that would
    // end a C string at once.
    QByteArray line;
    const char *errorPart;
};

void PrintTo(const BadLine &testCase, std::ostream *os) {
    *os << testCase.name;
}

// Joins the fixture, for run() and calls(), with the parameter interface, for GetParam();
// TestWithParam would bring a second base of type Test.
class SessionBadLine : public SessionLine, public ::testing::WithParamInterface<BadLine> {};

TEST_P(SessionBadLine, IsAnsweredWithAnErrorAndRunsNothing) {
    const QJsonObject out = run(GetParam().line);

    // Only a part of the text is compared, so the wording around it may change.
    EXPECT_TRUE(out.value("error").toString().contains(GetParam().errorPart))
        << out.value("error").toString().toStdString();
    EXPECT_EQ(calls(), 0u);
}

// The rows follow a line's way through the checks: blank, not JSON, not an object, no usable op,
// then fields missing or of the wrong type. The limits of sum are probed by 2147483648, one above
// the largest qint32, and by 1e300, which no integer type here can hold. A null counts as a wrong
// type, not as a missing field. The binary row gives its length of 6, as the constructor would
// otherwise stop at the leading zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionBadLine,
    ::testing::Values(
        BadLine{"empty", "", "empty line"}, BadLine{"blank", " \t\r\n", "empty line"},
        BadLine{"notJson", "pay 100", "not valid JSON"},
        BadLine{"truncated", R"({"op":"pay","sum":1)", "not valid JSON"},
        BadLine{"array", R"([{"op":"info"}])", "must be a JSON object"},
        BadLine{"noOp", R"({"sum":1})", "needs \"op\""},
        BadLine{"opNotText", R"({"op":1})", "needs \"op\""},
        BadLine{"unknownOp", R"({"op":"refund"})", "unknown \"op\""},
        BadLine{"opWrongCase", R"({"op":"Pay","sum":1,"token":"t","cashbox":"c"})",
                "unknown \"op\""},
        BadLine{"payNoSum", R"({"op":"pay","token":"t","cashbox":"c"})", "needs \"sum\""},
        BadLine{"payNoToken", R"({"op":"pay","sum":1,"cashbox":"c"})", "needs \"token\""},
        BadLine{"payNoCashbox", R"({"op":"pay","sum":1,"token":"t"})", "needs \"cashbox\""},
        BadLine{"sumAsText", R"({"op":"pay","sum":"100","token":"t","cashbox":"c"})",
                "\"sum\" must be a whole number"},
        BadLine{"sumFraction", R"({"op":"pay","sum":1.5,"token":"t","cashbox":"c"})",
                "\"sum\" must be a whole number"},
        BadLine{"sumTooBig", R"({"op":"pay","sum":2147483648,"token":"t","cashbox":"c"})",
                "\"sum\" must be a whole number"},
        BadLine{"sumHuge", R"({"op":"pay","sum":1e300,"token":"t","cashbox":"c"})",
                "\"sum\" must be a whole number"},
        BadLine{"tokenNumber", R"({"op":"pay","sum":1,"token":5,"cashbox":"c"})",
                "\"token\" must be a string"},
        BadLine{"valutText", R"({"op":"pay","sum":1,"token":"t","cashbox":"c","valut":"860"})",
                "\"valut\" must be a whole number"},
        BadLine{"typeNull", R"({"op":"pay","sum":1,"token":"t","cashbox":"c","type":null})",
                "\"type\" must be a whole number"},
        BadLine{"cancelNoRrn", R"({"op":"cancel"})", "needs \"rrn\""},
        BadLine{"rrnNumber", R"({"op":"cancel","rrn":5})", "\"rrn\" must be a string"},
        BadLine{"payRrnNumber", R"({"op":"pay","sum":1,"token":"t","cashbox":"c","rrn":5})",
                "\"rrn\" must be a string"},
        BadLine{"messageMissing", R"({"op":"message"})", "\"message\" object"},
        BadLine{"messageNotObject", R"({"op":"message","message":"sendofddata"})",
                "\"message\" object"},
        BadLine{"binary", QByteArray("\x00\xff\xfe{\n}", 6), "not valid JSON"}),
    RowName());

TEST_F(SessionLine, ErrorEchoesIdButNeverTheToken) {
    // Calls the handler directly, since the search for the token needs the raw bytes of the answer
    // and run() returns them parsed.
    const QByteArray output = handleSessionLine(
        processing, R"({"op":"pay","sum":"x","token":"tok-SECRET-4242","cashbox":"c","id":3})");
    const QJsonObject out = QJsonDocument::fromJson(output).object();

    EXPECT_TRUE(out.contains("error"));
    EXPECT_EQ(out.value("id"), 3);
    EXPECT_FALSE(output.contains("SECRET"));
}

} // namespace
