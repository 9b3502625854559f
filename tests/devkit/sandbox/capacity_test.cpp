// Many connections at once: those that wait hold no worker, and past the
// bound each is answered 503, never closed unanswered.

#include "faultfixture.h"
#include "rawsocket.h"

#include <QJsonDocument>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Coarse guards against a hang, far beyond what any answer here takes.
constexpr int answerGuardMs = 60000;

// Both arguments are pasted in unescaped, so a token must hold no quote or backslash.
// Content-Length is counted from the finished body.
std::string paymentRequest(const std::string &auth, const std::string &token) {
    const std::string body =
        R"({"service_id":"77","otp_data":")" + token + R"(","amount":"3.00","cashbox_code":"K"})";
    return "POST /v2/merchant/click_pass/payment HTTP/1.1\r\nHost: x\r\nAccept: "
           "application/json\r\nContent-Type: application/json\r\nAuth: " +
           auth + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Gives 0, which no expected status equals, for an empty or cut reply. The 12 is the 9 characters
// of "HTTP/1.1 " plus three digits.
int statusOf(const std::string &reply) {
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12)
        return 0;
    return std::stoi(reply.substr(9, 3));
}

// A reply without the blank line, or with a body that is not a JSON object, gives an empty object,
// so callers see missing fields rather than a failure here.
QJsonObject bodyOf(const std::string &reply) {
    const auto start = reply.find("\r\n\r\n");
    if (start == std::string::npos)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(start + 4))).object();
}

class Capacity : public FaultFixture {
protected:
    void startWith(std::size_t workers, std::size_t maxConnections) {
        sandbox::HttpLimits limits = testLimits();
        // Idle connections keep their place for the whole test.
        limits.readTimeout = std::chrono::milliseconds(answerGuardMs);
        start(settings, limits, {workers, maxConnections});
    }

    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
    std::unique_ptr<RawSocket> connected() {
        auto socket = std::make_unique<RawSocket>(server->boundPort());
        EXPECT_TRUE(socket->connected());
        return socket;
    }
};

TEST_F(Capacity, HundredsAtOnceEachGetAnAnswerThoughDelaysHoldSomeAndWorkersAreFew) {
    startWith(2, 4096);
    constexpr int connectionCount = 300;
    constexpr int heldCount = 30;
    addFault(R"({"request":"payment","fault":"delay","ms":1000,"count":)" +
             std::to_string(heldCount) + "}");

    std::vector<std::unique_ptr<RawSocket>> clients;
    // All are opened before the first request is sent, so the 300 are open together, well below
    // the bound of 4096.
    for (int i = 0; i < connectionCount; ++i)
        clients.push_back(connected());
    for (int i = 0; i < connectionCount; ++i)
        ASSERT_TRUE(clients[i]->sendAll(paymentRequest(authNow(), "many-" + std::to_string(i))));

    for (int i = 0; i < connectionCount; ++i) {
        const std::string reply = clients[i]->receive(answerGuardMs);
        ASSERT_EQ(statusOf(reply), 200) << "connection " << i << ": " << reply;
        // The default of -1 keeps a reply without error_code from passing as success.
        EXPECT_EQ(bodyOf(reply).value("error_code").toInt(-1), 0) << reply;
    }
    // A delayed payment is still made, so the 30 held ones count among the 300.
    EXPECT_EQ(paymentCount(), connectionCount);
    int heldLines = 0;
    for (const QJsonValue &entry : requests())
        heldLines +=
            entry.toObject().value("outcome").toString().startsWith("fault delay before: held");
    EXPECT_EQ(heldLines, heldCount);
}

TEST_F(Capacity, ARequestHeldByADelayLeavesTheOnlyWorkerToTheOthers) {
    // With a single worker, a delay that occupied it would leave nobody to serve the second
    // payment.
    startWith(1, 4096);
    addFault(R"({"request":"payment","fault":"delay","ms":120000})");
    std::unique_ptr<RawSocket> held = connected();
    ASSERT_TRUE(held->sendAll(paymentRequest(authNow(), "held")));
    // Waits up to 10 s (1000 times 10 ms) for the delay to take hold. Without this the second
    // payment could arrive first and be the one held.
    for (int i = 0; i < 1000 && lastOutcome("/v2/merchant/click_pass/payment").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(lastOutcome("/v2/merchant/click_pass/payment"),
              "fault delay before: held up to 120000 ms");

    // Its limit of 30 s is far below the 120 s delay, so an answer in time cannot come from
    // waiting the delay out.
    const HttpOutcome paid = call("POST", "click_pass/payment",
                                  std::string(R"({"service_id":"77","otp_data":"free",)"
                                              R"("amount":"1.00","cashbox_code":"K"})"),
                                  answerGuardMs / 2);
    ASSERT_EQ(paid.code, CURLE_OK);
    EXPECT_EQ(errorCodeOf(paid), 0) << paid.body;
    // The held payment is still held: only the free one is made.
    EXPECT_EQ(paymentCount(), 1);
}

TEST_F(Capacity, PastTheBoundEachConnectionIsAnswered503AndCounted) {
    constexpr std::size_t bound = 3;
    // One worker takes the connections in the order they came: the idle ones first.
    startWith(1, bound);
    // These send nothing and fill all 3 places; the long read timeout set in startWith keeps them
    // from being dropped meanwhile.
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (std::size_t i = 0; i < bound; ++i)
        idle.push_back(connected());

    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<RawSocket> extra = connected();
        // The result of sending is not checked: the server may refuse the connection before it has
        // read the request, and only the reply matters.
        extra->sendAll(paymentRequest(authNow(), "turned-away-" + std::to_string(i)));
        const std::string reply = extra->receive(answerGuardMs);
        ASSERT_EQ(statusOf(reply), 503) << reply;
        EXPECT_NE(reply.find("Content-Type: application/json"), std::string::npos) << reply;
        EXPECT_EQ(bodyOf(reply).value("error_code").toInt(), -99) << reply;
        EXPECT_FALSE(bodyOf(reply).value("error_note").toString().isEmpty());
    }
    // The line of each comes from a worker; wait, bounded, for the fourth.
    for (int i = 0; i < 1000 && turnedAway().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<TurnedAway> told = turnedAway();
    ASSERT_EQ(told.size(), 4u);
    // The open count stays at 3 while the refusals run 1, 2, 3, 4: a refused connection takes no
    // place of its own.
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].open, bound);
        EXPECT_EQ(told[i].refused, i + 1);
    }

    // Once the idle ones go, their places serve again.
    idle.clear();
    HttpOutcome token;
    // The server notices the closed connections in its own time, so a 503 is retried for a while;
    // any other status ends the loop and is judged below.
    for (int i = 0; i < 1000; ++i) {
        HttpCall request;
        request.url = serviceUrl("");
        token = perform(request);
        if (token.status != 503)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(token.status, 200) << token.body;
    // Each refused request was a complete payment, so serving even one would show in this count.
    EXPECT_EQ(paymentCount(), 0) << "a connection turned away is not served";
}

} // namespace
