#include "rawsocket.h"
#include "rowname.h"
#include "sandboxfixture.h"

#include <QSet>

#include <atomic>
#include <thread>

namespace {

using RoutingFixture = SandboxFixture;

TEST_F(RoutingFixture, UnknownPathsAndMethodsAreRefused) {
    const HttpOutcome unknown = call("POST", "click_pass/payments", std::string("{}"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(errorCodeOf(unknown), -1);
    const HttpOutcome wrongVerb = call("GET", "click_pass/payment");
    EXPECT_EQ(wrongVerb.status, 405);
    EXPECT_EQ(errorCodeOf(wrongVerb), -2);
    const HttpOutcome outsideBase = perform({"GET", rootUrl() + "/v3/merchant/", {}, {}, 5000});
    EXPECT_EQ(outsideBase.status, 404);
}

TEST_F(RoutingFixture, TokenIsServedOnTheBasePathWithOrWithoutItsSlash) {
    for (const std::string path : {"/v2/merchant/", "/v2/merchant"}) {
        const HttpOutcome reply = perform({"GET", rootUrl() + path, {}, {}, 5000});
        EXPECT_FALSE(reply.json().value("otp").toString().isEmpty()) << path;
    }
}

TEST_F(RoutingFixture, OtherBasePath) {
    sandbox::ServiceSettings other;
    other.basePath = "/api/";
    start(other);
    EXPECT_EQ(errorCodeOf(pay("1.00", "t")), 0);
    EXPECT_EQ(perform({"GET", rootUrl() + "/v2/merchant/", {}, {}, 5000}).status, 404);
}

// Ids that a careless client might put into a path unescaped or half-escaped.
struct HostilePath {
    const char *name;
    const char *suffix;
};

class HostilePaths : public SandboxFixture, public ::testing::WithParamInterface<HostilePath> {};

TEST_P(HostilePaths, NeverReachAnotherPaymentOrResource) {
    const QString victim = idOf(pay("9.99", "victim-token"));
    const std::string suffix = std::string(GetParam().suffix);
    const std::string target = settings.basePath + "payment/reversal/77/" + suffix;
    HttpCall request;
    request.method = "DELETE";
    request.url = rootUrl() + target;
    request.headers = {"Accept: application/json", "Content-Type: application/json",
                       "Auth: " + authNow()};
    const HttpOutcome reply = perform(request);
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_NE(errorCodeOf(reply), 0) << reply.body;
    EXPECT_EQ(ledgerEntry(victim).value("state").toString(), "confirmed");
    EXPECT_EQ(ledger().value("payments").toArray().size(), 1);

    // The log keeps the path exactly as it came.
    QJsonObject recorded;
    for (const QJsonValue &entry : requests()) {
        if (entry.toObject().value("verb").toString() == "DELETE")
            recorded = entry.toObject();
    }
    EXPECT_EQ(recorded.value("verb").toString(), "DELETE");
    EXPECT_EQ(recorded.value("path").toString().toStdString(), target);
    EXPECT_TRUE(recorded.value("outcome").toString().startsWith("refused"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostilePaths,
    ::testing::Values(
        HostilePath{"encodedSlashThenParent", "4710103925%2F.."},
        HostilePath{"parentThenEncodedSlash", "..%2F4710103925"}, HostilePath{"parent", ".."},
        HostilePath{"encodedParent", "%2E%2E"}, HostilePath{"encodedQuery", "4710103925%3Fx=1"},
        HostilePath{"query", "4710103925?x=1"}, HostilePath{"encodedFragment", "4710103925%23"},
        HostilePath{"otherIdThenParent", "4710103926/../4710103925"},
        HostilePath{"encodedOtherResource", "%2Fclick_pass%2Fconfirm"},
        HostilePath{"encodedNul", "4710103925%00"},
        HostilePath{"cyrillic", "%D0%BF%D0%BB%D0%B0%D1%82%D1%91%D0%B6"},
        HostilePath{"badEscape", "%zz"},
        HostilePath{"hundredDigits", "47101039250000000000000000000000000000000000000000"
                                     "00000000000000000000000000000000000000000000000000"}),
    RowName());

TEST_F(RoutingFixture, PercentEscapesInFixedSegmentsAreDecoded) {
    const HttpOutcome reply = call("POST", "click%5Fpass/payment",
                                   std::string(R"({"service_id":"77","otp_data":"t",)"
                                               R"("amount":"1.00","cashbox_code":"K"})"));
    EXPECT_EQ(errorCodeOf(reply), 0) << reply.body;
}

struct RawCase {
    const char *name;
    std::string bytes;
    const char *statusLine;
};

class RawRequests : public SandboxFixture, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawRequests, AreRefusedAtTheHttpLayer) {
    RawSocket socket(server->boundPort());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.sendAll(GetParam().bytes));
    const std::string reply = socket.receive(3000);
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), GetParam().statusLine) << reply;
    EXPECT_TRUE(ledger().value("payments").toArray().isEmpty());
}

const std::string signedHead = "POST /v2/merchant/click_pass/payment HTTP/1.1\r\nHost: x\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, RawRequests,
    ::testing::Values(
        RawCase{"noVersion", "GET /v2/merchant/\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        RawCase{"absoluteTarget", "GET http://x/v2/merchant/ HTTP/1.1\r\n\r\n",
                "HTTP/1.1 400 Bad Request"},
        RawCase{"oldProtocol", "GET /v2/merchant/ HTTP/2.0\r\n\r\n",
                "HTTP/1.1 505 HTTP Version Not Supported"},
        RawCase{"foldedHeader", "GET /v2/merchant/ HTTP/1.1\r\nA: b\r\n c\r\n\r\n",
                "HTTP/1.1 400 Bad Request"},
        RawCase{"hugeHead",
                "GET /v2/merchant/ HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n",
                "HTTP/1.1 431 Request Header Fields Too Large"},
        RawCase{"hugeBody", signedHead + "Content-Length: 2000000\r\n\r\n",
                "HTTP/1.1 413 Payload Too Large"},
        RawCase{"badLength", signedHead + "Content-Length: 12x\r\n\r\n",
                "HTTP/1.1 400 Bad Request"},
        RawCase{"twoLengths", signedHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
                "HTTP/1.1 400 Bad Request"},
        RawCase{"chunked", signedHead + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                "HTTP/1.1 501 Not Implemented"},
        RawCase{"extraBytes", signedHead + "Content-Length: 2\r\n\r\n{}GET / HTTP/1.1\r\n\r\n",
                "HTTP/1.1 400 Bad Request"}),
    RowName());

TEST_F(RoutingFixture, RefusedRawRequestIsRecorded) {
    RawSocket socket(server->boundPort());
    socket.sendAll("GET /v2/merchant/ HTTP/2.0\r\n\r\n");
    socket.receive(3000);
    const QJsonObject recorded = requests().first().toObject();
    EXPECT_EQ(recorded.value("path").toString(), "/v2/merchant/");
    EXPECT_TRUE(recorded.value("outcome").toString().contains("505"));
}

TEST_F(RoutingFixture, ExpectContinueGetsTheBodyIn) {
    const std::string body =
        R"({"service_id":"77","otp_data":"t","amount":"1.00","cashbox_code":"K"})";
    RawSocket socket(server->boundPort());
    socket.sendAll(signedHead + "Accept: application/json\r\nContent-Type: application/json\r\n" +
                   "Auth: " + authNow() + "\r\nExpect: 100-continue\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n");
    const std::string interim = socket.receive(3000, "\r\n\r\n");
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    socket.sendAll(body);
    const std::string reply = socket.receive(3000);
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_NE(reply.find("\"error_code\":0"), std::string::npos) << reply;
}

TEST_F(RoutingFixture, SlowClientIsCutOffAfterTheReadTimeout) {
    sandbox::HttpLimits quick = testLimits();
    quick.readTimeout = std::chrono::milliseconds(200);
    start(settings, quick);
    RawSocket socket(server->boundPort());
    socket.sendAll("GET /v2/merchant/ HTTP/1.1\r\n");
    // The server closes without a reply long before the client would give up.
    EXPECT_EQ(socket.receive(4000), "");
    EXPECT_EQ(perform({"GET", serviceUrl(""), {}, {}, 2000}).status, 200);
}

TEST_F(RoutingFixture, ManyClientsAtOnceEachGetTheirOwnPayment) {
    constexpr int clients = 8;
    constexpr int each = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([this, c, &failures] {
            for (int i = 0; i < each; ++i) {
                const std::string token = "c" + std::to_string(c) + "-" + std::to_string(i);
                if (errorCodeOf(pay("1.00", token)) != 0)
                    ++failures;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    QSet<QString> ids;
    for (const QJsonValue &payment : ledger().value("payments").toArray())
        ids.insert(payment.toObject().value("id").toString());
    EXPECT_EQ(ids.size(), clients * each);
}

} // namespace
