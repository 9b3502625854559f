/*
 * Checks how a PaymentProcessingAnswer becomes a JSON object through answerToJson, and how
 * toJsonLine turns that object into one line of output. The first group compares keys and values,
 * including unusual statuses and undefined values. The second looks at the bytes of the line: one
 * line break at its end, readable UTF-8, control characters escaped, and valid JSON even for
 * numbers that JSON cannot express.
 */
#include "answerjson.h"
#include "jsonoutput.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using poshost::answerToJson;
using poshost::toJsonLine;

namespace {

// Gives nearly every field a distinct, non-default value, so that a field left out or mixed up
// with another changes the JSON. A setter added here needs its key in the expected object below.
PaymentProcessingAnswer filledAnswer() {
    PaymentProcessingAnswer answer;
    answer.setSuccess(true);
    answer.setCode(7);
    answer.setMessage(tr::Tr("clickPassOk", "Оплата прошла"));
    answer.setRRN("123456");
    answer.setCardType("UZCARD");
    answer.setCardNumber("8600****1234");
    answer.setTerminalId("svc-1");
    answer.setPaymentMethod(PaymentMethodElectronic);
    answer.setPrintImages({"a.png", "b.png"});
    answer.setTerminalNumber(3);
    answer.setAuthorizationCode("AUTH1");
    answer.setSum(12.5);
    answer.setPosName("pos");
    answer.setBalance(-1.5);
    answer.setDiscCardNumber("disc");
    answer.setLoyaltyCards({"l1"});
    answer.setHashedCardNumber("hash");
    answer.setQrCode("qr-text");
    answer.setAdditionalData("extra");
    // The two entries reach the map in different wrappings, a QJsonValue inside a QVariant and a
    // plain int, and both must come out as JSON numbers. The phone number is too large for 32 bits
    // but exact as a double.
    answer.setAdditionalInfo(
        {{"phone", QVariant::fromValue(QJsonValue(998901234567.0))}, {"valutCode", 860}});
    return answer;
}

TEST(AnswerJson, CarriesEveryFieldOfTheAnswer) {
    // Whole objects are compared, so an extra key fails the test just as a missing one does. The
    // helper never sets cardMark, and its 0 shows that a default is written too.
    const QJsonObject expected{
        {"success", true},
        {"status", 0},
        {"code", 7},
        {"message", QJsonObject{{"id", "clickPassOk"}, {"ru", "Оплата прошла"}}},
        {"rrn", "123456"},
        {"cardType", "UZCARD"},
        {"cardNumber", "8600****1234"},
        {"terminalId", "svc-1"},
        {"paymentMethod", 2},
        {"additionalInfo", QJsonObject{{"phone", 998901234567.0}, {"valutCode", 860}}},
        {"printImages", QJsonArray{"a.png", "b.png"}},
        {"terminalNumber", 3},
        {"authorizationCode", "AUTH1"},
        {"sum", 12.5},
        {"posName", "pos"},
        {"balance", -1.5},
        {"discCardNumber", "disc"},
        {"loyaltyCards", QJsonArray{"l1"}},
        {"hashedCardNumber", "hash"},
        {"cardMark", 0},
        {"qrCode", "qr-text"},
        {"additionalData", "extra"},
    };
    EXPECT_EQ(answerToJson(filledAnswer()), expected);
}

TEST(AnswerJson, StatusOtherThanSuccessOrFailureIsShownAndIsNotSuccess) {
    PaymentProcessingAnswer answer;
    // The cast makes a status that is neither success nor failure; "success" must then be false
    // while "status" still shows the raw 2.
    answer.setStatus(static_cast<PaymentProcessingAnswer::Status>(2));

    const QJsonObject json = answerToJson(answer);

    EXPECT_EQ(json.value("status"), 2);
    EXPECT_EQ(json.value("success"), false);
}

TEST(AnswerJson, UndefinedPhoneKeepsItsKeyAsNull) {
    PaymentProcessingAnswer answer;
    // Inserting an undefined QJsonValue into a QJsonObject removes the key, so the conversion has
    // to write null for the key to survive. The null QString beside it must become an empty
    // string, not null.
    answer.setAdditionalInfo(
        {{"phone", QVariant::fromValue(QJsonValue(QJsonValue::Undefined))}, {"rrn", QString()}});

    const QJsonObject info = answerToJson(answer).value("additionalInfo").toObject();

    ASSERT_TRUE(info.contains("phone"));
    EXPECT_TRUE(info.value("phone").isNull());
    EXPECT_EQ(info.value("rrn"), "");
}

TEST(AnswerJsonLine, IsOneCompactLineWithRawUtf8) {
    const QByteArray line = toJsonLine(answerToJson(filledAnswer()));

    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.contains(QString("Оплата прошла").toUtf8()));
    EXPECT_FALSE(line.contains("\\u"));
}

TEST(AnswerJsonLine, NonFiniteSumStillGivesValidJson) {
    PaymentProcessingAnswer answer;
    // JSON has no notation for NaN or infinity. The test asks only that the line parses and keeps
    // the "sum" key, and leaves open which value stands there.
    answer.setSum(std::numeric_limits<double>::quiet_NaN());
    answer.setBalance(std::numeric_limits<double>::infinity());
    const QByteArray line = toJsonLine(answerToJson(answer));

    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(line, &error);

    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_TRUE(parsed.object().contains("sum"));
}

// A service's error note reaches the answer as it came: what a terminal acts
// on is written as a \u escape, and a reader gets the text back unchanged.
TEST(AnswerJsonLine, ControlCharactersInsideATextAreEscapedAndReadBackAsTheyWere) {
    const QString note =
        QString::fromUtf8("a\x1b[2Jb\x7f\u0085\u009b\u2028\u2029\r\tc\u202e\u2066\u200b\U000e0061");
    PaymentProcessingAnswer answer;
    answer.setMessage(tr::Tr("undefined", note));

    const QByteArray line = toJsonLine(answerToJson(answer));

    for (const char *raw : {"\x1b", "\x7f", "\r", "\t", "\u0085", "\u009b", "\u2028", "\u2029",
                            "\u202e", "\u2066", "\u200b", "\U000e0061"})
        EXPECT_FALSE(line.contains(raw)) << line.toStdString();
    // U+E0061 lies above U+FFFF, so its escape is a surrogate pair: 0xE0061 - 0x10000 = 0xD0061,
    // whose upper ten bits give db40 and lower ten dc61.
    EXPECT_TRUE(line.contains("\\u001b[2Jb\\u007f\\u0085\\u009b\\u2028\\u2029\\r\\tc"
                              "\\u202e\\u2066\\u200b\\udb40\\udc61"))
        << line.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(line).object().value("message").toObject().value("ru"), note);
}

TEST(AnswerJsonLine, LineBreakInsideATextIsEscaped) {
    PaymentProcessingAnswer answer;
    answer.setMessage(tr::Tr("id", "первая,\nвторая"));

    const QByteArray line = toJsonLine(answerToJson(answer));

    // The one break counted is the terminator, so a reader that splits the output at line breaks
    // still gets one answer per line.
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.contains("\\n"));
}

} // namespace
