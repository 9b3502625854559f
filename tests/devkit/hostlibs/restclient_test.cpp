/*
 * Runs complete RestClient exchanges against a local server and checks both ends: the client's
 * getters for the outcome and the server's recorded requests for what was sent. Most tests set a
 * reply, make one blocking call and then compare. A status outside the 200s or a reply over one
 * mebibyte is an error, while a body that is not JSON only leaves the parsed reply null. The
 * getters describe the latest exchange, so a test reads them before it makes the next call.
 */
#include "generouslimits.h"
#include "localhttpserver.h"
#include "qtprinters.h"
#include "rawsockets.h"
#include "restclient.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <climits>
#include <string>
#include <thread>

namespace {

QUrl urlOf(const LocalHttpServer &server, const std::string &path) {
    return QUrl(QString::fromStdString(server.url("http", path)));
}

// The tests compare these values literally with what the server saw, so a change here must be made
// there too.
QHash<QString, QString> jsonHeaders() {
    return {{QStringLiteral("Accept"), QStringLiteral("application/json")},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
            {QStringLiteral("Auth"), QStringLiteral("merchant:0123abcd:1700000000")}};
}

// The Cyrillic text makes the body comparison cover UTF-8 as well. The amount is a string, so
// 123.45 is never turned into a floating-point number.
QJsonDocument paymentBody() {
    return QJsonDocument(QJsonObject{{QStringLiteral("service_id"), 7},
                                     {QStringLiteral("amount"), QStringLiteral("123.45")},
                                     {QStringLiteral("otp_data"), QStringLiteral("токен")}});
}

TEST(RestClient, PostSendsCompactJsonAndTheHeadersAndReadsTheReply) {
    LocalHttpServer server;
    server.respondWith(200, "{\"error_code\":0,\"payment_id\":\"p-1\"}");
    RestClient client;
    client.setTimeout(generous::seconds);
    client.post(urlOf(server, "/v2/merchant/click_pass/payment"), paymentBody(), jsonHeaders());

    EXPECT_EQ(client.getErrorStatus(), 0);
    EXPECT_TRUE(client.getErrorText().isEmpty());
    EXPECT_EQ(client.getHttpStatus(), 200);
    EXPECT_EQ(client.getReply().object(),
              (QJsonObject{{QStringLiteral("error_code"), 0},
                           {QStringLiteral("payment_id"), QStringLiteral("p-1")}}));

    const auto seen = server.requests();
    // This has to be an ASSERT: with no request recorded, seen[0] below would read past the end.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v2/merchant/click_pass/payment");
    // The comparison is byte for byte, so indented JSON would fail although it means the same.
    EXPECT_EQ(seen[0].body, paymentBody().toJson(QJsonDocument::Compact).toStdString());
    EXPECT_EQ(seen[0].header("Auth"), "merchant:0123abcd:1700000000");
    EXPECT_EQ(seen[0].header("Accept"), "application/json");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // libcurl can add "Expect: 100-continue" to a request with a body and then hold the body back
    // until the server agrees or a wait runs out.
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
}

// Time-outs the settings take whose milliseconds do not fit a 32-bit long:
// INT_MAX seconds, and 4,294,968 s, whose 4,294,968,000 ms wrapped round to
// 32 bits would be 704 ms, too short for a reply that takes a second.
class RestClientLongTimeout : public ::testing::TestWithParam<int> {};

TEST_P(RestClientLongTimeout, WaitsForASlowReply) {
    LocalHttpServer server;
    server.respondWith([](const httplib::Request &, httplib::Response &response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        response.status = 200;
        response.set_content("{\"error_code\":0}", "application/json");
    });
    RestClient client;
    client.setTimeout(GetParam());
    client.post(urlOf(server, "/v2/merchant/click_pass/payment"), paymentBody(), jsonHeaders());
    EXPECT_EQ(client.getErrorStatus(), 0) << client.getErrorText().id().toStdString();
    EXPECT_EQ(client.getHttpStatus(), 200);
    // A single request also shows that the client did not give up and send the payment again.
    EXPECT_EQ(server.requests().size(), 1u);
}

// Both values overflow 32 bits once multiplied by 1000, but differently: INT_MAX seconds would
// wrap to -1000 ms, a negative limit, and 4294968 to a small positive one.
INSTANTIATE_TEST_SUITE_P(Seconds, RestClientLongTimeout, ::testing::Values(INT_MAX, 4294968));

struct VerbCase {
    const char *verb;
    bool bodyExpected;

    std::string name() const { return verb; }
};

class RestClientVerb : public ::testing::TestWithParam<VerbCase> {
protected:
    // Sends the request with the method named by the row. get is handed a body although none may
    // go out, while deleteResource takes none. A verb not listed here falls through to get, so a
    // new row without its own branch fails the method check.
    void send(RestClient &client, const QUrl &url) {
        const std::string verb = GetParam().verb;
        if (verb == "POST")
            client.post(url, paymentBody(), jsonHeaders());
        else if (verb == "PUT")
            client.put(url, paymentBody(), jsonHeaders());
        else if (verb == "DELETE")
            client.deleteResource(url, jsonHeaders());
        else
            client.get(url, paymentBody(), jsonHeaders());
    }
};

TEST_P(RestClientVerb, SendsTheVerbAndOnlyTheBodyItCarries) {
    LocalHttpServer server;
    RestClient client;
    send(client, urlOf(server, "/resource/1"));
    EXPECT_EQ(client.getErrorStatus(), 0);
    // No reply was set, so this relies on the server's default answer being an object with "ok":
    // true.
    EXPECT_EQ(client.getReply().object().value(QStringLiteral("ok")), QJsonValue(true));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, GetParam().verb);
    EXPECT_EQ(seen[0].path, "/resource/1");
    EXPECT_EQ(seen[0].header("Auth"), "merchant:0123abcd:1700000000");
    // The GET row matters most here, since its call was given a body that must be left out.
    if (GetParam().bodyExpected)
        EXPECT_EQ(seen[0].body, paymentBody().toJson(QJsonDocument::Compact).toStdString());
    else
        EXPECT_TRUE(seen[0].body.empty());
}

INSTANTIATE_TEST_SUITE_P(Verbs, RestClientVerb,
                         ::testing::Values(VerbCase{"POST", true}, VerbCase{"PUT", true},
                                           VerbCase{"DELETE", false}, VerbCase{"GET", false}),
                         RowName());

// The token fetch goes out with an empty map: nothing of the caller's and none
// of libcurl's usual extras may appear.
TEST(RestClient, GetWithoutHeadersSendsNoneOfThem) {
    LocalHttpServer server;
    RestClient client;
    // The null document and the empty map give the client nothing to send beyond the request
    // itself.
    client.get(urlOf(server, "/token"), QJsonDocument(), {});
    EXPECT_EQ(client.getErrorStatus(), 0);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    for (const char *name : {"Accept", "Content-Type", "Auth", "Expect"})
        EXPECT_FALSE(seen[0].hasHeader(name)) << name;
}

// Checked on the wire: the test server drops headers with empty values.
TEST(RestClient, HeaderWithEmptyValueIsSent) {
    LoopbackSocket socket;
    socket.listen();
    // Declared before the thread that fills it and read only after the join.
    std::string head;
    std::thread catcher(
        [&] { head = socket.answerOnce("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"); });
    RestClient client;
    client.setTimeout(generous::seconds);
    // libcurl takes a custom header written as "X-Empty:" as an order to leave it out; an empty
    // one has to be given to it as "X-Empty;". The value here is a null QString, which must be
    // sent like an empty one.
    client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(socket.port)), QJsonDocument(),
               {{QStringLiteral("X-Empty"), QString()}});
    catcher.join();
    EXPECT_EQ(client.getErrorStatus(), 0);
    // The line breaks on both sides make this match a whole header line with nothing after the
    // colon, not part of a longer one.
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
}

struct StatusCase {
    int status;
    bool success;

    std::string name() const { return "status" + std::to_string(status); }
};

class RestClientStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RestClientStatus, OnlyTwoHundredsSucceed) {
    LocalHttpServer server;
    const int status = GetParam().status;
    // The status is copied into the handler, which the server runs on its own side of the
    // exchange.
    server.respondWith([status](const httplib::Request &, httplib::Response &response) {
        response.status = status;
        // Without a Location there would be nothing to follow, and the request count below would
        // prove nothing about redirects.
        if (status == 302)
            response.set_header("Location", "/elsewhere");
        // A 204 reply has no body by definition, so none is set.
        if (status != 204)
            response.set_content("{\"error_note\":\"SECRET-BODY\"}", "application/json");
    });
    RestClient client;
    client.post(urlOf(server, "/pay"), paymentBody(), jsonHeaders());

    // The status must be readable after a failure too, so that a caller can tell a 404 from a 503.
    EXPECT_EQ(client.getHttpStatus(), status);
    EXPECT_EQ(client.getErrorStatus() == 0, GetParam().success);
    if (GetParam().success) {
        EXPECT_TRUE(client.getErrorText().isEmpty());
    } else {
        // The error text has to name the status number but must not quote the server's body, which
        // carries SECRET as its marker.
        EXPECT_EQ(client.getErrorText().id(), QStringLiteral("restClientHttpError"));
        EXPECT_TRUE(client.getErrorText().ru().contains(QString::number(status)));
        EXPECT_FALSE(client.getErrorText().ru().contains(QStringLiteral("SECRET")));
    }
    // Redirects are never followed.
    EXPECT_EQ(server.requests().size(), 1u);
}

// 299 and 300 stand on either side of the upper limit for success. 201 and 204 show that 200 is
// not the only status accepted.
INSTANTIATE_TEST_SUITE_P(Statuses, RestClientStatus,
                         ::testing::Values(StatusCase{200, true}, StatusCase{201, true},
                                           StatusCase{204, true}, StatusCase{299, true},
                                           StatusCase{300, false}, StatusCase{302, false},
                                           StatusCase{404, false}, StatusCase{500, false},
                                           StatusCase{503, false}),
                         RowName());

// The two flags are separate because valid JSON need not be an object: the array row is neither
// null nor an object.
struct ReplyCase {
    const char *name;
    const char *body;
    bool isNull;
    bool isObject;
};

class RestClientReplyBody : public ::testing::TestWithParam<ReplyCase> {};

// A reply that is not a JSON object is not a transport failure: the caller judges it.
TEST_P(RestClientReplyBody, ParsedOnlyWhenJson) {
    LocalHttpServer server;
    // The body is labelled text/plain even when it is JSON, so parsing must depend on the content
    // and not on the declared type.
    server.respondWith(200, GetParam().body, "text/plain");
    RestClient client;
    client.post(urlOf(server, "/"), paymentBody(), jsonHeaders());
    EXPECT_EQ(client.getErrorStatus(), 0);
    EXPECT_EQ(client.getReply().isNull(), GetParam().isNull);
    EXPECT_EQ(client.getReply().isObject(), GetParam().isObject);
}

INSTANTIATE_TEST_SUITE_P(Bodies, RestClientReplyBody,
                         ::testing::Values(ReplyCase{"empty", "", true, false},
                                           ReplyCase{"html", "<html>oops</html>", true, false},
                                           ReplyCase{"cutShort", "{\"a\":", true, false},
                                           ReplyCase{"array", "[1,2]", false, false},
                                           ReplyCase{"emptyObject", "{}", false, true},
                                           ReplyCase{"object", "{\"a\":\"б\"}", false, true}),
                         RowName());

// bytes is the length of the body alone, without the head or the chunk framing.
struct SizeCase {
    const char *name;
    size_t bytes;
    bool chunked; // no Content-Length, so the limit must hold while reading
    bool success;
};

class RestClientReplySize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RestClientReplySize, StopsReadingPastOneMebibyte) {
    LocalHttpServer server;
    // Copied so that the handler and the provider inside it each hold their own values.
    const SizeCase size = GetParam();
    server.respondWith([size](const httplib::Request &, httplib::Response &response) {
        if (!size.chunked) {
            response.set_content(std::string(size.bytes, 'x'), "text/plain");
            return;
        }
        response.set_chunked_content_provider(
            "text/plain", [size](size_t offset, httplib::DataSink &sink) {
                // The server calls the provider again with the offset reached so far. For
                // 1,048,577 bytes that makes sixteen pieces of 65,536 and a last one of a single
                // byte.
                const size_t piece = std::min<size_t>(64 * 1024, size.bytes - offset);
                const std::string chunk(piece, 'x');
                // A write fails once the client has hung up, as it may in the oversize rows;
                // returning false ends the transfer.
                if (!sink.write(chunk.data(), chunk.size()))
                    return false;
                // A chunked reply has no declared length, so done() is what tells the client that
                // the body is complete.
                if (offset + piece >= size.bytes)
                    sink.done();
                return true;
            });
    });
    RestClient client;
    client.setTimeout(generous::seconds);
    client.post(urlOf(server, "/big"), paymentBody(), jsonHeaders());
    EXPECT_EQ(client.getErrorStatus() == 0, size.success);
    // The null reply is checked only together with the error, because the x body is not JSON and
    // would parse to null in the success rows as well.
    if (!size.success) {
        EXPECT_EQ(client.getErrorText().id(), QStringLiteral("restClientReplyTooLarge"));
        EXPECT_TRUE(client.getReply().isNull());
    }
}

constexpr size_t mebibyte = 1024 * 1024;

// Exactly one mebibyte is accepted and one byte more is refused, both with a declared length and
// without. The eight mebibyte row goes far past the limit, so the client has to stop in the middle
// of a stream.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RestClientReplySize,
    ::testing::Values(SizeCase{"oneMebibyte", mebibyte, false, true},
                      SizeCase{"oneByteOver", mebibyte + 1, false, false},
                      SizeCase{"oneMebibyteChunked", mebibyte, true, true},
                      SizeCase{"oneByteOverChunked", mebibyte + 1, true, false},
                      SizeCase{"eightMebibytesChunked", 8 * mebibyte, true, false}),
    RowName());

TEST(RestClient, EveryExchangeUsesAConnectionOfItsOwn) {
    LocalHttpServer server;
    RestClient client;
    client.post(urlOf(server, "/one"), paymentBody(), jsonHeaders());
    client.post(urlOf(server, "/two"), paymentBody(), jsonHeaders());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // Each new connection gets its own source port while the requests share one server, so equal
    // ports would mean that the first connection was reused.
    EXPECT_NE(seen[0].remotePort, seen[1].remotePort);
}

TEST(RestClient, ExchangeStartsFromAClearState) {
    LocalHttpServer server;
    RestClient client;
    server.respondWith(500, "{}");
    client.post(urlOf(server, "/"), paymentBody(), jsonHeaders());
    // If the first call did not fail, there would be no old error to clear and the checks below
    // would prove nothing.
    ASSERT_NE(client.getErrorStatus(), 0);

    server.respondWith(200, "{\"ok\":1}");
    client.post(urlOf(server, "/"), paymentBody(), jsonHeaders());
    EXPECT_EQ(client.getErrorStatus(), 0);
    EXPECT_TRUE(client.getErrorText().isEmpty());
    EXPECT_EQ(client.getHttpStatus(), 200);
    EXPECT_EQ(client.getReply().object().value(QStringLiteral("ok")), QJsonValue(1));
}

} // namespace
