// The "delay" fault: a payment held before the service acts, or its reply held
// after, with the client staying to the end or leaving inside the hold.

#include "faultfixture.h"
#include "ledger.h"
#include "rawsocket.h"
#include "rowname.h"

#include <QJsonDocument>

#include <chrono>
#include <memory>
#include <thread>

namespace {

const std::string paymentPath = "/v2/merchant/click_pass/payment";
// Each test makes at most one payment, so the id to expect is the first one the ledger gives out.
const std::string madeId = std::to_string(sandbox::Ledger::firstPaymentId);
const std::string paymentBody =
    R"({"service_id":"77","otp_data":"held-token","amount":"7.00","cashbox_code":"K"})";

struct DelayCase {
    const char *when;
    // The request log's line when the hold starts, and when it ends for a client that left.
    std::string heldOutcome;
    std::string goneOutcome;
    // Payments made while the request or its reply is held.
    int paymentsWhileHeld;

    std::string name() const { return when; }
};

// With "before" nothing is paid during the hold, so the count is 0 and the payment appears only in
// the outcome logged after the client left. With "after" the payment already exists, so the count
// is 1 and only the reply is lost.
const DelayCase delayCases[] = {
    {"before", "fault delay before: held up to 60000 ms",
     "after fault delay before, the client gone: ok payment " + madeId + " confirmed", 0},
    {"after",
     "ok payment " + madeId + " confirmed, then fault delay after: reply held up to 60000 ms",
     "fault delay after: the client gone, no reply", 1},
};

class DelayFixture : public FaultFixture {
protected:
    // Builds the fault's JSON by hand: addDelay("before", 100) gives
    // {"request":"payment","fault":"delay","when":"before","ms":100}.
    void addDelay(const std::string &when, int ms) {
        addFault(R"({"request":"payment","fault":"delay","when":")" + when + R"(","ms":)" +
                 std::to_string(ms) + "}");
    }

    // Waits, bounded, until the latest payment request's outcome is this one.
    bool waitForOutcome(const std::string &outcome) {
        // A thousand tries 10 ms apart wait about 10 seconds. That is well under the 60000 ms
        // holds used with this, so a hold that merely ran out cannot pass for one ended by the
        // client.
        for (int i = 0; i < 1000; ++i) {
            if (lastOutcome(paymentPath) == outcome)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A signed payment request on a connection the test closes when it likes.
    std::unique_ptr<RawSocket> sendHeldPayment() {
        // pay() returns only with the reply, so a request that is to be abandoned goes out on a
        // raw socket. The caller owns it and ends the connection by dropping the pointer.
        auto socket = std::make_unique<RawSocket>(server->boundPort());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the socket.
        EXPECT_TRUE(socket->connected());
        EXPECT_TRUE(socket->sendAll("POST " + paymentPath +
                                    " HTTP/1.1\r\nHost: x\r\nAccept: application/json\r\n"
                                    "Content-Type: application/json\r\nAuth: " +
                                    authNow() + "\r\nContent-Length: " +
                                    std::to_string(paymentBody.size()) + "\r\n\r\n" + paymentBody));
        return socket;
    }

    // Keeps the log's order. A delayed payment leaves two entries, one when the hold starts and
    // one when it ends.
    std::vector<std::string> paymentOutcomes() {
        std::vector<std::string> outcomes;
        for (const QJsonValue &entry : requests()) {
            if (entry.toObject().value("path").toString().toStdString() == paymentPath)
                outcomes.push_back(entry.toObject().value("outcome").toString().toStdString());
        }
        return outcomes;
    }
};

class DelayedPayment : public DelayFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedPayment, HoldsTheServiceOrItsReplyUntilTheClientLeaves) {
    addDelay(GetParam().when, 60000);
    std::unique_ptr<RawSocket> client = sendHeldPayment();
    // The client may leave only once the hold is logged. Closing sooner could end the connection
    // before the service has the request, and the count below would depend on timing.
    ASSERT_TRUE(waitForOutcome(GetParam().heldOutcome)) << lastOutcome(paymentPath);
    EXPECT_EQ(paymentCount(), GetParam().paymentsWhileHeld);

    // Closes the connection, which has to end the hold long before its 60 seconds are over.
    client.reset();
    ASSERT_TRUE(waitForOutcome(GetParam().goneOutcome)) << lastOutcome(paymentPath);
    // Before: the service got the request, and carries it out though the client left.
    EXPECT_EQ(paymentCount(), 1);
}

TEST_P(DelayedPayment, ClientThatStaysGetsTheServicesReplyAtTheEnd) {
    // Short enough for pay() to sit through the whole hold and still get the reply.
    addDelay(GetParam().when, 100);
    const HttpOutcome reply = pay("7.00", "held-token");
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(errorCodeOf(reply), 0) << reply.body;
    EXPECT_EQ(idOf(reply).toStdString(), madeId);
    EXPECT_EQ(paymentCount(), 1);
    const std::vector<std::string> logged = paymentOutcomes();
    // The field is a plain char pointer, so one side is made a std::string to compare text and not
    // addresses.
    const std::vector<std::string> expected =
        GetParam().when == std::string("before")
            ? std::vector<std::string>{"fault delay before: held up to 100 ms",
                                       "after fault delay before: ok payment " + madeId +
                                           " confirmed"}
            : std::vector<std::string>{
                  "ok payment " + madeId +
                      " confirmed, then fault delay after: reply held up to 100 ms",
                  "fault delay after: reply sent"};
    EXPECT_EQ(logged, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DelayedPayment, ::testing::ValuesIn(delayCases), RowName());

TEST_F(DelayFixture, StoppingTheServerEndsAHoldWithoutActing) {
    addDelay("before", 60000);
    std::unique_ptr<RawSocket> client = sendHeldPayment();
    ASSERT_TRUE(waitForOutcome("fault delay before: held up to 60000 ms"))
        << lastOutcome(paymentPath);
    // The client is still connected here, so it is the stop that ends the hold and not a client
    // leaving.
    server->stop();
    EXPECT_EQ(client->receive(5000), "") << "closed without a reply";
    // The stopped server takes no more connections, so the ledger is read by calling the service
    // object directly.
    sandbox::HttpRequest ledgerRequest;
    ledgerRequest.method = "GET";
    ledgerRequest.target = "/_sandbox/ledger";
    const QJsonObject held =
        QJsonDocument::fromJson(QByteArray::fromStdString(service->handle(ledgerRequest).body))
            .object();
    // Unlike a client that leaves, after which the held payment is still carried out, a stop drops
    // it.
    EXPECT_TRUE(held.value("payments").toArray().isEmpty());
}

} // namespace
