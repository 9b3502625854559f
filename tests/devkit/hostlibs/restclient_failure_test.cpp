/*
 * Drives RestClient into exchanges that cannot succeed and checks which error it reports, then
 * shows that a large head and a repeated equal length are still accepted. LocalHttpServer records
 * requests, which proves that a refused URL or header sent nothing; LoopbackSocket sends raw bytes
 * for broken replies. The client's calls block, so a raw server that has to answer runs on a
 * second thread, joined before its results are read. Failing exchanges are checked through
 * expectFailure.
 */
#include "generouslimits.h"
#include "localhttpserver.h"
#include "qtprinters.h"
#include "rawsockets.h"
#include "restclient.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <functional>
#include <string>
#include <thread>

namespace {

// Kept as a constant so that checks can search for this exact value in error texts and in the
// bytes a server received.
const QString authValue = QStringLiteral("merchant:0123abcd:1700000000");

QHash<QString, QString> authHeaders() {
    return {{QStringLiteral("Auth"), authValue}};
}

// The numeric address matches the one LoopbackSocket binds and needs no name lookup.
QUrl loopbackUrl(int port, const QString &scheme = QStringLiteral("http")) {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/pay").arg(scheme).arg(port));
}

// Holds the checks common to the failures: a nonzero status, the expected id, and a text that is
// not empty and does not repeat the Auth value. They are EXPECT checks, so one that fails does not
// hide the rest.
void expectFailure(const RestClient &client, const char *id) {
    EXPECT_NE(client.getErrorStatus(), 0);
    EXPECT_EQ(client.getErrorText().id(), QString::fromLatin1(id));
    EXPECT_FALSE(client.getErrorText().ru().isEmpty());
    EXPECT_FALSE(client.getErrorText().ru().contains(authValue));
}

TEST(RestClientFailure, ClosedPortIsAConnectionError) {
    // Binding makes the system choose a free port; closing the socket leaves a port number where
    // nobody listens, so connecting is refused.
    LoopbackSocket closed;
    const int port = closed.port;
    closed.close();
    RestClient client;
    client.setTimeout(generous::seconds);
    client.post(loopbackUrl(port), QJsonDocument(QJsonObject{}), authHeaders());
    expectFailure(client, "restClientConnectionError");
    // No reply arrived, so there is no HTTP status to report.
    EXPECT_EQ(client.getHttpStatus(), 0);
}

// The server takes the connection and stays silent; the call must come back.
TEST(RestClientFailure, SilentServerTimesOut) {
    LoopbackSocket silent;
    // The system completes connections from the backlog although nothing accepts them. The client
    // therefore connects and runs out of time waiting for the reply, not for the connection.
    silent.listen();
    RestClient client;
    client.setTimeout(1);
    client.post(loopbackUrl(silent.port), QJsonDocument(QJsonObject{}), authHeaders());
    expectFailure(client, "restClientTimeout");
}

// A plain server answers the handshake with plain text at once; nothing of
// the request may have been sent before the handshake.
TEST(RestClientFailure, HttpsToAPlainServerIsATlsError) {
    LoopbackSocket plain;
    plain.listen();
    std::string received;
    std::thread server([&] {
        received = plain.answerFirstBytes("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    RestClient client;
    client.setTimeout(generous::seconds);
    client.post(loopbackUrl(plain.port, QStringLiteral("https")), QJsonDocument(QJsonObject{}),
                authHeaders());
    // The thread writes received, so it may be read only after the join. If the client never
    // connects, the accept gives up after its limit and the join still returns.
    server.join();
    expectFailure(client, "restClientTlsError");
    EXPECT_FALSE(received.empty()) << "the client sent no handshake";
    EXPECT_EQ(received.find("POST"), std::string::npos);
    EXPECT_EQ(received.find(authValue.toStdString()), std::string::npos);
}

struct UrlCase {
    const char *name;
    const char *url; // "%1" is the server's port
};

class RestClientRefusedUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RestClientRefusedUrl, NothingIsSent) {
    LocalHttpServer server;
    // Each row contains %1 even where a port means nothing, because arg warns when there is no
    // placeholder to fill. With port 8080, portAlone becomes just "8080".
    const QString url = QString::fromLatin1(GetParam().url).arg(server.port);
    RestClient client;
    client.post(QUrl(url), QJsonDocument(QJsonObject{}), authHeaders());
    expectFailure(client, "restClientInvalidUrl");
    EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Urls, RestClientRefusedUrl,
                         ::testing::Values(UrlCase{"ftp", "ftp://127.0.0.1:%1/pay"},
                                           UrlCase{"file", "file:///etc/passwd?%1"},
                                           UrlCase{"gopher", "gopher://127.0.0.1:%1/"},
                                           UrlCase{"noScheme", "127.0.0.1:%1/pay"},
                                           UrlCase{"noHost", "http:///pay?%1"},
                                           UrlCase{"portAlone", "%1"}),
                         RowName());

struct HeaderCase {
    const char *name;
    const char *header;
    const char *value;
};

class RestClientRefusedHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RestClientRefusedHeader, NothingIsSent) {
    LocalHttpServer server;
    QHash<QString, QString> headers = authHeaders();
    headers.insert(QString::fromLatin1(GetParam().header), QString::fromUtf8(GetParam().value));
    RestClient client;
    client.put(QUrl(QString::fromStdString(server.url("http", "/pay"))),
               QJsonDocument(QJsonObject{}), headers);
    expectFailure(client, "restClientInvalidHeader");
    // The refused value must not be quoted in the error text; "Injected" is its marker in the rows
    // that carry it.
    EXPECT_FALSE(client.getErrorText().ru().contains(QStringLiteral("Injected")));
    EXPECT_TRUE(server.requests().empty());
}

// A hex escape in a C++ string takes in every hex digit that follows. The X after \x7f ends it; a
// letter from a to f there would change the character under test.
INSTANTIATE_TEST_SUITE_P(
    Headers, RestClientRefusedHeader,
    ::testing::Values(HeaderCase{"crLfInValue", "Auth", "a\r\nX-Injected: 1"},
                      HeaderCase{"lfInValue", "Auth", "a\nX-Injected: 1"},
                      HeaderCase{"crInValue", "Auth", "a\rX-Injected"},
                      HeaderCase{"verticalTabInValue", "Auth", "a\vX-Injected"},
                      HeaderCase{"formFeedInValue", "Auth", "a\fX-Injected"},
                      HeaderCase{"escapeInValue", "Auth", "a\x1b[8mX-Injected"},
                      HeaderCase{"deleteInValue", "Auth", "a\x7fX-Injected"},
                      HeaderCase{"tabInValue", "Auth", "a\tX-Injected"},
                      HeaderCase{"nextLineInValue", "Auth", "a\u0085X-Injected"},
                      HeaderCase{"lineSeparatorInValue", "Auth", "a\u2028X-Injected"},
                      HeaderCase{"crLfInName", "X-Injected\r\nAuth", "v"},
                      HeaderCase{"colonInName", "With:Colon", "v"},
                      HeaderCase{"spaceInName", "With Space", "v"},
                      HeaderCase{"emptyName", "", "v"}),
    RowName());

struct RawReplyCase {
    const char *name;
    const char *reply;
};

// Posts an empty body from client to a raw server on loopback that answers
// as answer does, and waits for both ends.
void postToRawServer(RestClient &client, const std::function<void(LoopbackSocket &)> &answer) {
    LoopbackSocket socket;
    // Listening starts before the thread does, so the client can connect even if it is quicker
    // than the accept.
    socket.listen();
    std::thread server([&] { answer(socket); });
    client.setTimeout(generous::seconds);
    client.post(loopbackUrl(socket.port), QJsonDocument(QJsonObject{}), authHeaders());
    // The thread uses socket and answer by reference, so it must end before this function returns.
    server.join();
}

// What comes back is no usable HTTP reply: the server is at the address but
// its answer cannot be trusted, so it is neither read nor taken for a wrong address.
class RestClientUnusableReply : public ::testing::TestWithParam<RawReplyCase> {};

TEST_P(RestClientUnusableReply, IsAFailureOfTheReply) {
    RestClient client;
    postToRawServer(client, [&](LoopbackSocket &socket) { socket.answerOnce(GetParam().reply); });
    expectFailure(client, "restClientIncorrectReply");
    EXPECT_TRUE(client.getReply().isNull());
}

// bareJsonBody has no status line at all, so even good JSON must not count as a reply. In the two
// length rows the values 27 and 2 contradict each other: a client that settled for 2 would read
// "{}", a valid object, and report success. Both orders are tried so that neither taking the first
// nor taking the last passes.
INSTANTIATE_TEST_SUITE_P(
    Replies, RestClientUnusableReply,
    ::testing::Values(RawReplyCase{"bareJsonBody", "{\"error_code\":0,\"payment_id\":\"451\"}"},
                      RawReplyCase{"garbageStatusLine",
                                   "GARBAGE 200 OK\r\nContent-Length: 2\r\n\r\n{}"},
                      RawReplyCase{"longerLengthFirst", "HTTP/1.1 200 OK\r\nContent-Length: 27\r\n"
                                                        "Content-Length: 2\r\n\r\n"
                                                        "{}{\"error_code\":0,\"x\":1}"},
                      RawReplyCase{"shorterLengthFirst", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                                         "Content-Length: 27\r\n\r\n"
                                                         "{}{\"error_code\":0,\"x\":1}"}),
    RowName());

// Numbers the names so that each header is different. A line takes 14 bytes plus its digits, so
// 100000 headers come to about 1.9 MB.
std::string manyHeaders(int count) {
    std::string headers;
    for (int i = 0; i < count; ++i)
        headers += "X-Header-" + std::to_string(i) + ": v\r\n";
    return headers;
}

struct OversizeHeadCase {
    const char *name;
    std::string start;
    std::string repeated; // sent again and again after start, up to 64 MiB
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name with
// it; otherwise it would dump the raw bytes of the struct.
void PrintTo(const OversizeHeadCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

// A reply head that never ends or is far larger than any real one is cut off
// and told as a reply too large, not as a connection that failed.
class RestClientOversizeHead : public ::testing::TestWithParam<OversizeHeadCase> {};

TEST_P(RestClientOversizeHead, IsAReplyTooLarge) {
    RestClient client;
    postToRawServer(client, [&](LoopbackSocket &socket) {
        // The 64 MiB only bound the server if the client keeps reading; a client that hangs up
        // makes send fail and ends the loop earlier. With an empty repeated, start is sent once.
        socket.answerRepeating(GetParam().start, GetParam().repeated, 64 * 1024 * 1024);
    });
    expectFailure(client, "restClientReplyTooLarge");
    EXPECT_TRUE(client.getReply().isNull());
}

// okStatus leaves the head open for more headers, and shortBody brings the blank line that ends
// it. Joined directly they form a complete reply with the body "{}".
const std::string okStatus = "HTTP/1.1 200 OK\r\n";
const std::string shortBody = "Content-Length: 2\r\n\r\n{}";

// The first two heads do end, but are too large through many lines or one long line.
// endlessHeaders never sends the blank line. endlessInformationalHeads sends complete small heads
// without end, so a limit counted afresh for each head would never be reached.
INSTANTIATE_TEST_SUITE_P(
    Heads, RestClientOversizeHead,
    ::testing::Values(
        OversizeHeadCase{"hundredThousandHeaders", okStatus + manyHeaders(100000) + shortBody, ""},
        OversizeHeadCase{"oneMebibyteHeaderLine",
                         okStatus + "X-Long: " + std::string(1024 * 1024, 'a') + "\r\n" + shortBody,
                         ""},
        OversizeHeadCase{"endlessHeaders", okStatus, "X-Again: v\r\n"},
        OversizeHeadCase{"endlessInformationalHeads", "", "HTTP/1.1 100 Continue\r\n\r\n"}),
    RowName());

// A head just under the bound is read as any other.
TEST(RestClientReply, ALargeHeadWithinTheBoundIsRead) {
    RestClient client;
    postToRawServer(client, [&](LoopbackSocket &socket) {
        // The filler is 61,440 bytes, so lowering the client's bound to 60 KiB or less breaks this
        // test.
        socket.answerOnce(okStatus + "X-Large: " + std::string(60 * 1024, 'a') + "\r\n" +
                          shortBody);
    });
    EXPECT_EQ(client.getErrorStatus(), 0) << client.getErrorText().ru().toStdString();
    EXPECT_TRUE(client.getReply().isObject());
}

// The same length twice says one thing only.
TEST(RestClientReply, RepeatedEqualLengthIsRead) {
    RestClient client;
    postToRawServer(client, [&](LoopbackSocket &socket) {
        socket.answerOnce("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}");
    });
    EXPECT_EQ(client.getErrorStatus(), 0);
    EXPECT_TRUE(client.getReply().isObject());
}

} // namespace
