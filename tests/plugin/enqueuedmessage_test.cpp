/*
 * Checks how a message from the host's queue is read and passed to the client as fiscal data. Each
 * message is tried with both answers the client can give, and the return value and the log are
 * compared with what the row states. The message type alone decides whether the client is asked; a
 * poor payload does not stop it.
 */
#include "processingfixture.h"
#include "qtprinters.h"
#include "rowname.h"

#include <QVariantMap>

namespace {

using ::testing::_;
using ::testing::Return;

struct MessageCase {
    const char *name;
    QVariantMap message;
    bool delivered;  // whether the client is asked at all
    const char *rrn; // what the client is given
    const char *qr;
};

// The rrn is a QVariant so that rows can give it as text or as a number; the client is expected to
// get text in both cases.
QVariantMap fiscalMessage(const QVariant &rrn, const QString &qr) {
    return {{"messagetype", "sendofddata"},
            {"payload", QVariantMap{{"rrn", rrn}, {"fiscalData", QVariantMap{{"qr", qr}}}}}};
}

// The fiscal-data message under another "messagetype", or with none when null.
QVariantMap ofType(const char *type) {
    QVariantMap message = fiscalMessage("451", "t=1");
    if (type)
        message["messagetype"] = type;
    else
        message.remove("messagetype");
    return message;
}

QVariantMap withExtraKeys() {
    return {{"messagetype", "sendofddata"},
            {"priority", 3},
            {"payload", QVariantMap{{"rrn", "451"},
                                    {"documentId", 9},
                                    {"fiscalData", QVariantMap{{"qr", "t=1"}, {"fn", "99"}}}}}};
}

using MessageAndAnswer = std::tuple<MessageCase, bool>;

// Joins the message's name and the client's answer, as in "emptyQr_ClientFalse". Without the
// second part two rows would share a name, which GoogleTest does not allow.
std::string rowName(const MessageAndAnswer &row) {
    return std::string(std::get<0>(row).name) + (std::get<1>(row) ? "_ClientTrue" : "_ClientFalse");
}

class EnqueuedMessage : public ProcessingFixture,
                        public ::testing::WithParamInterface<MessageAndAnswer> {};

TEST_P(EnqueuedMessage, IsReadAndHandedToTheClient) {
    const MessageCase &c = std::get<0>(GetParam());
    const bool clientAnswer = std::get<1>(GetParam());
    if (c.delivered) {
        EXPECT_CALL(*client, sendOfdData(QString(c.rrn), QString::fromUtf8(c.qr)))
            .WillOnce(Return(clientAnswer));
    }

    const bool sent = processing.sendEnqueuedMessage(c.message);

    // True only if the client was asked and agreed. A refusal by the client gives false without an
    // error line; that line is for unknown message types.
    EXPECT_EQ(sent, c.delivered && clientAnswer);
    LogLines lines{info("Отправка сообщения из очереди")};
    if (!c.delivered)
        lines.push_back(error("Неизвестный тип сообщения"));
    EXPECT_EQ(capture.lines("clickpassprocessing"), lines);
}

// Thirteen messages with two client answers each make 26 tests. The long rrn is 2^53 + 1, which a
// double cannot hold: a conversion through one would end in 992 instead of 993. A payload that is
// missing or not a map still reaches the client, with both texts empty. The type is compared with
// regard to case, so "Sendofddata" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Messages, EnqueuedMessage,
    ::testing::Combine(
        ::testing::Values(
            MessageCase{"fiscalData", fiscalMessage("451", "t=20240101T1200&s=123.45"), true, "451",
                        "t=20240101T1200&s=123.45"},
            MessageCase{"numericRrn", fiscalMessage(451, "t=1"), true, "451", "t=1"},
            MessageCase{"longNumericRrn", fiscalMessage(qlonglong(9007199254740993LL), "t=1"), true,
                        "9007199254740993", "t=1"},
            MessageCase{"emptyQr", fiscalMessage("451", QString()), true, "451", ""},
            MessageCase{"unicodeQr", fiscalMessage("451", "чек №1"), true, "451", "чек №1"},
            MessageCase{"extraKeys", withExtraKeys(), true, "451", "t=1"},
            MessageCase{"noPayload", {{"messagetype", "sendofddata"}}, true, "", ""},
            MessageCase{
                "payloadNotAMap", {{"messagetype", "sendofddata"}, {"payload", "x"}}, true, "", ""},
            MessageCase{"capitalisedType", ofType("Sendofddata"), false, "", ""},
            MessageCase{"upperCaseType", ofType("SENDOFDDATA"), false, "", ""},
            MessageCase{"otherType", ofType("sendreceipt"), false, "", ""},
            MessageCase{"noType", ofType(nullptr), false, "", ""},
            MessageCase{"empty", {}, false, "", ""}),
        ::testing::Bool()),
    RowName());

// An object built with ForMock has no client, so even a well-formed message must come back as not
// sent, which leaves the host aware that it was not delivered.
TEST(EnqueuedMessageWithoutClient, IsNotDelivered) {
    clickpass::ClickPass processing{utils::ForMock()};
    EXPECT_FALSE(processing.sendEnqueuedMessage(fiscalMessage("451", "t=1")));
}

} // namespace
