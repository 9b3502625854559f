/*
 * Checks how the sandbox service judges the Auth header, which has the form user:digest:timestamp.
 * One test pins the signing helper to a fixed answer, because the other tests sign with it.
 * AuthCases varies the time, user and key behind a well-formed header, while HeaderCases varies
 * the headers themselves. Both call the confirmation endpoint and compare the error_code in the
 * reply.
 */
#include "rowname.h"
#include "sandboxfixture.h"

namespace {

TEST(SandboxAuthHelper, DigestMatchesAKnownAnswer) {
    // Worked out with sha1sum, to keep the tests' own signing honest.
    EXPECT_EQ(makeAuth(1700000000), "1001:18b43ccdced0473dd25c17a60242be9db01159ec:1700000000");
}

using AuthFixture = SandboxFixture;

TEST_F(AuthFixture, GoodAuthIsAccepted) {
    const HttpOutcome reply = setConfirmation(true);
    EXPECT_EQ(reply.status, 200);
    // The default of -1 keeps a reply without a numeric error_code from passing as success, since
    // a plain toInt() would give 0.
    EXPECT_EQ(reply.json().value("error_code").toInt(-1), 0);
    EXPECT_EQ(ledger().value("confirmation_mode").toString(), "on");
}

struct AuthCase {
    const char *name;
    // Seconds between the timestamp in the header and the sandbox's clock.
    std::int64_t offset;
    std::string user;
    std::string key;
    int expectedCode;
};

// WithParamInterface adds the row to a fixture that is already a test class. TestWithParam would
// bring in a second ::testing::Test base.
class AuthCases : public SandboxFixture, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(AuthCases, DecidesOnTheHeader) {
    const AuthCase &c = GetParam();
    HttpCall request;
    request.method = "PUT";
    request.url = serviceUrl("click_pass/confirmation/77");
    // The header counts whole seconds and nowMs milliseconds: with nowMs at 1700000000000 and an
    // offset of -301, the signed timestamp is 1699999699.
    request.headers = {"Accept: application/json", "Content-Type: application/json",
                       "Auth: " + makeAuth(nowMs / 1000 + c.offset, c.user, c.key)};
    request.body = "{}";
    const HttpOutcome reply = perform(request);
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.json().value("error_code").toInt(), c.expectedCode) << reply.body;
    if (c.expectedCode != 0) {
        EXPECT_FALSE(reply.json().value("error_note").toString().isEmpty());
        // A refused switch changes nothing.
        EXPECT_EQ(ledger().value("confirmation_mode").toString(), "off");
    }
}

// The window reaches 300 seconds each way with both ends included: -300 and 300 pass, -301 and 301
// give -15. A wrong or empty key gives -14, a wrong or empty user -13.
INSTANTIATE_TEST_SUITE_P(
    Table, AuthCases,
    ::testing::Values(AuthCase{"now", 0, "1001", "sandbox-secret", 0},
                      AuthCase{"edgeOfPast", -300, "1001", "sandbox-secret", 0},
                      AuthCase{"edgeOfFuture", 300, "1001", "sandbox-secret", 0},
                      AuthCase{"tooOld", -301, "1001", "sandbox-secret", -15},
                      AuthCase{"tooNew", 301, "1001", "sandbox-secret", -15},
                      AuthCase{"wrongKey", 0, "1001", "other-secret", -14},
                      AuthCase{"emptyKey", 0, "1001", "", -14},
                      AuthCase{"wrongUser", 0, "1002", "sandbox-secret", -13},
                      AuthCase{"emptyUser", 0, "", "sandbox-secret", -13}),
    RowName());

struct HeaderCase {
    const char *name;
    std::vector<std::string> headers;
    int expectedCode;
};

class HeaderCases : public SandboxFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderCases, NeedsJsonHeadersAndAWellFormedAuth) {
    HttpCall request;
    request.method = "DELETE";
    request.url = serviceUrl("click_pass/confirmation/77");
    // The rows are built without a running fixture and cannot hold a current signature, so they
    // carry the mark GOOD and the signed value replaces it here.
    const std::string good = authNow();
    // Taken by value because the replacement edits the string, and the row is shared and const.
    for (std::string header : GetParam().headers) {
        const auto mark = header.find("GOOD");
        if (mark != std::string::npos)
            header.replace(mark, 4, good);
        request.headers.push_back(header);
    }
    const HttpOutcome reply = perform(request);
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.json().value("error_code").toInt(), GetParam().expectedCode) << reply.body;
}

const std::string accept = "Accept: application/json";
const std::string type = "Content-Type: application/json";

// The codes tell the failures apart: -10 for a missing or unsuitable Accept or Content-Type, -11
// for a missing or empty Auth, -12 for an Auth of the wrong form. In libcurl's header syntax
// "Auth;" sends the header with no value, whereas "Auth:" would leave it out.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderCases,
    ::testing::Values(
        HeaderCase{"allThree", {accept, type, "Auth: GOOD"}, 0},
        HeaderCase{"typeWithCharset",
                   {"Accept: text/plain, application/json", type + "; charset=utf-8", "Auth: GOOD"},
                   0},
        HeaderCase{"noAccept", {type, "Auth: GOOD"}, -10},
        HeaderCase{"noContentType", {accept, "Auth: GOOD"}, -10},
        HeaderCase{"textContentType", {accept, "Content-Type: text/plain", "Auth: GOOD"}, -10},
        HeaderCase{"noAuth", {accept, type}, -11},
        HeaderCase{"emptyAuth", {accept, type, "Auth;"}, -11},
        HeaderCase{"twoParts", {accept, type, "Auth: 1001:1700000000"}, -12},
        HeaderCase{"shortDigest", {accept, type, "Auth: 1001:abcdef:1700000000"}, -12},
        HeaderCase{"upperCaseDigest",
                   {accept, type, "Auth: 1001:18B43CCDCED0473DD25C17A60242BE9DB01159EC:1700000000"},
                   -12},
        HeaderCase{
            "signedTimestamp",
            {accept, type, "Auth: 1001:18b43ccdced0473dd25c17a60242be9db01159ec:+1700000000"},
            -12}),
    RowName());

TEST_F(AuthFixture, TokenRequestNeedsNoHeaders) {
    HttpCall request;
    request.url = serviceUrl("");
    const HttpOutcome reply = perform(request);
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.json().value("otp").toString().isEmpty());
}

} // namespace
