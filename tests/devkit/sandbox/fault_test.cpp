/*
 * Sends service requests to a sandbox server that has been ordered to misbehave, and checks both
 * what the client receives and what the service actually did. A table of request kinds is crossed
 * with faults and moments, and one parameterized body prepares a payment if needed, orders the
 * fault, sends the request and then looks at the ledger or the request log. The single tests after
 * it cover the fault plan: counts, the "any" kind, order of use, logging, the ordered status and
 * the end of held connections.
 */
#include "faultfixture.h"
#include "rowname.h"

#include <QJsonDocument>

#include <functional>
#include <thread>

namespace {

// One kind of service request: how to make it ready, send it, and see that it was carried out.
struct Scenario {
    // The kind's name as a fault order spells it; it also starts the name of each matrix case.
    const char *request;
    // Returns the id of the payment the other two functions work on, or an empty string when the
    // request needs no earlier payment.
    std::function<std::string(FaultFixture &)> prepare;
    std::function<HttpOutcome(FaultFixture &, const std::string &, long)> send;
    // Must be false before the request has acted, because the matrix relies on that to tell
    // "before" from "after".
    std::function<bool(FaultFixture &, const std::string &)> carriedOut;
};

// Built on the first call and kept until the program ends, so indices and references into it stay
// valid.
const std::vector<Scenario> &scenarios() {
    static const std::vector<Scenario> all = {
        {"payment", [](FaultFixture &) { return std::string(); },
         [](FaultFixture &f, const std::string &, long timeout) {
             return f.call("POST", "click_pass/payment",
                           std::string(R"({"service_id":"77","otp_data":"fault-token",)"
                                       R"("amount":"7.00","cashbox_code":"K"})"),
                           timeout);
         },
         [](FaultFixture &f, const std::string &) { return f.paymentCount() == 1; }},
        {"payment_confirm", [](FaultFixture &f) { return f.madePayment(true); },
         [](FaultFixture &f, const std::string &id, long timeout) {
             // The id goes in as a JSON string here, while the ofd request below inserts it
             // without quotes and so needs it to be a number.
             return f.call("POST", "click_pass/confirm",
                           R"({"service_id":"77","payment_id":")" + id + R"("})", timeout);
         },
         [](FaultFixture &f, const std::string &id) { return f.stateOf(id) == "confirmed"; }},
        {"confirm_mode", [](FaultFixture &) { return std::string(); },
         [](FaultFixture &f, const std::string &, long timeout) {
             return f.call("PUT", "click_pass/confirmation/77", std::string("{}"), timeout);
         },
         [](FaultFixture &f, const std::string &) {
             // Works only if the mode is not "on" from the start, which is why this scenario's
             // preparation leaves the mode alone.
             return f.ledger().value("confirmation_mode").toString() == "on";
         }},
        {"reversal", [](FaultFixture &f) { return f.madePayment(false); },
         [](FaultFixture &f, const std::string &id, long timeout) {
             // The id travels in the path, and std::nullopt sends the request with no body, unlike
             // the "{}" used for the mode switch.
             return f.call("DELETE", "payment/reversal/77/" + id, std::nullopt, timeout);
         },
         [](FaultFixture &f, const std::string &id) { return f.stateOf(id) == "reversed"; }},
        {"ofd", [](FaultFixture &f) { return f.madePayment(false); },
         [](FaultFixture &f, const std::string &id, long timeout) {
             return f.call("POST", "payment/ofd_data/submit_qrcode",
                           R"({"service_id":77,"payment_id":)" + id + R"(,"qrcode":"QR"})",
                           timeout);
         },
         [](FaultFixture &f, const std::string &id) {
             return f.ledgerEntry(QString::fromStdString(id)).value("qr").toString() == "QR";
         }},
        {"token", [](FaultFixture &) { return std::string(); },
         [](FaultFixture &f, const std::string &, long timeout) {
             // Built by hand as a plain GET with no headers or body of its own, so it does not go
             // through call().
             HttpCall request;
             request.url = f.serviceUrl("");
             request.timeoutMs = timeout;
             return perform(request);
         },
         [](FaultFixture &f, const std::string &) {
             // Judged by the log instead of the ledger. Only the start is compared, because a
             // fault that strikes afterwards adds its own text behind the result, as in "..., then
             // fault drop after".
             return f.lastOutcome("/v2/merchant/").rfind("ok token issued", 0) == 0;
         }},
    };
    return all;
}

// What the client must see for each fault.
void expectFaultSeen(const std::string &fault, const HttpOutcome &reply) {
    // The server holds the connection without answering, so it is the client's own time limit that
    // ends the exchange.
    if (fault == "hang") {
        EXPECT_EQ(reply.code, CURLE_OPERATION_TIMEDOUT);
        EXPECT_TRUE(reply.body.empty());
    } else if (fault == "drop") {
        // This libcurl code means the connection closed before any response arrived, not even a
        // status line.
        EXPECT_EQ(reply.code, CURLE_GOT_NOTHING);
        EXPECT_TRUE(reply.body.empty());
    } else if (fault == "garbage") {
        // Status and body mean nothing unless the exchange completed. ASSERT leaves only this
        // helper, so the calling test still goes on to its own checks.
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        EXPECT_FALSE(reply.body.empty());
        // Parsed directly because json() turns broken text into an empty object, which would look
        // the same as a valid "{}".
        QJsonParseError error;
        QJsonDocument::fromJson(QByteArray::fromStdString(reply.body), &error);
        EXPECT_NE(error.error, QJsonParseError::NoError) << reply.body;
    } else if (fault == "empty") {
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.empty());
    } else if (fault == "http500") {
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 500);
    } else if (fault == "refuse") {
        ASSERT_EQ(reply.code, CURLE_OK);
        // -90 is the code a refusal carries when the order names none, as in the matrix.
        EXPECT_EQ(errorCodeOf(reply), -90);
        EXPECT_FALSE(reply.json().value("error_note").toString().isEmpty());
    } else {
        // A fault added to the case list without a branch here fails instead of passing unchecked.
        FAIL() << "no expectation for " << fault;
    }
}

struct FaultCase {
    std::size_t scenario;
    std::string fault;
    std::string when;

    // Scenario 0 with "hang" and "before" gives "payment_hang_before". Only letters, digits and
    // underscores appear, as GoogleTest requires of test names.
    std::string name() const {
        return std::string(scenarios()[scenario].request) + "_" + fault + "_" + when;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FaultCase.
void PrintTo(const FaultCase &c, std::ostream *out) {
    *out << scenarios()[c.scenario].request << " " << c.fault << " " << c.when;
}

// Crosses 6 scenarios with 6 faults and 2 moments, giving 72 cases. A new scenario row is picked
// up without a change here.
std::vector<FaultCase> allCases() {
    std::vector<FaultCase> cases;
    for (std::size_t s = 0; s < scenarios().size(); ++s) {
        for (const char *fault : {"hang", "drop", "garbage", "empty", "http500", "refuse"}) {
            for (const char *when : {"before", "after"})
                cases.push_back({s, fault, when});
        }
    }
    return cases;
}

class FaultMatrix : public FaultFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultMatrix, ClientSeesTheFaultAndTheServiceActsOnlyAfter) {
    const Scenario &scenario = scenarios()[GetParam().scenario];
    // Preparation comes before the order so that its own requests meet a service with no fault
    // planned.
    const std::string id = scenario.prepare(*this);
    addFault(std::string(R"({"request":")") + scenario.request + R"(","fault":")" +
             GetParam().fault + R"(","when":")" + GetParam().when + R"("})");

    // One second keeps the hang cases short, since each of them waits out the whole limit.
    const HttpOutcome faulted = scenario.send(*this, id, 1000);
    expectFaultSeen(GetParam().fault, faulted);
    const bool after = GetParam().when == "after";
    // With "before" the fault takes the place of the work, so nothing may have changed. With
    // "after" the work is done even though the client saw a failure.
    EXPECT_EQ(scenario.carriedOut(*this, id), after);

    if (!after) {
        // The fault is used up: the same request now goes through.
        const HttpOutcome retried = scenario.send(*this, id, 5000);
        EXPECT_EQ(retried.code, CURLE_OK);
        // Compared with -90 and not with 0, because a reply without an "error_code" reads as 12345
        // and is acceptable here.
        EXPECT_NE(errorCodeOf(retried), -90);
        EXPECT_TRUE(scenario.carriedOut(*this, id));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FaultMatrix, ::testing::ValuesIn(allCases()), RowName());

using FaultPlanFixture = FaultFixture;

TEST_F(FaultPlanFixture, CountCoversThatManyRequestsOfThatKindOnly) {
    // The count goes from 2 to 1 with the first payment, stays at 1 through the mode switch and
    // reaches 0 with the second payment, so the third one succeeds.
    addFault(R"({"request":"payment","fault":"refuse","count":2})");
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), -90);
    // Another kind of request is not touched and does not use the count up.
    EXPECT_EQ(errorCodeOf(setConfirmation(false)), 0);
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), -90);
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), 0);
}

TEST_F(FaultPlanFixture, AnyMeansEveryServiceRequestButNotTheSandboxEndpoints) {
    addFault(R"({"request":"any","fault":"http500","count":2})");
    // Reading the ledger must leave the count at 2. If it took one, the mode switch would take the
    // other and the first payment would not get its 500.
    EXPECT_EQ(paymentCount(), 0);
    EXPECT_EQ(setConfirmation(true).status, 500);
    EXPECT_EQ(pay("1.00", "a").status, 500);
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), 0);
}

TEST_F(FaultPlanFixture, OrdersAreUsedInTheOrderGiven) {
    addFault(R"({"request":"payment","fault":"garbage"})");
    addFault(R"({"request":"payment","fault":"empty"})");
    // The first order gives a body that is not empty and the second an empty one, so swapped
    // orders would fail both checks.
    EXPECT_FALSE(pay("1.00", "a").body.empty());
    EXPECT_TRUE(pay("1.00", "a").body.empty());
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), 0);
}

TEST_F(FaultPlanFixture, AfterFaultIsLoggedWithWhatWasDone) {
    setConfirmation(true);
    const std::string id = idOf(pay("1.00", "a")).toStdString();
    // The confirmation is carried out and then the connection is dropped, so only the log can show
    // that both happened.
    addFault(R"({"request":"payment_confirm","fault":"drop","when":"after"})");
    EXPECT_EQ(confirm(id).code, CURLE_GOT_NOTHING);
    EXPECT_EQ(lastOutcome("/v2/merchant/click_pass/confirm"),
              "ok confirm " + id + " confirmed, then fault drop after");
}

TEST_F(FaultPlanFixture, RefusalComesUnderTheOrderedStatus) {
    addFault(R"({"request":"payment","fault":"refuse","status":400})");
    const HttpOutcome refused = pay("1.00", "a");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(errorCodeOf(refused), -90);
    EXPECT_FALSE(refused.json().value("error_note").toString().isEmpty());
    EXPECT_EQ(paymentCount(), 0) << "a refusal does nothing";
    // An order without a count covers one request, so the next payment is answered normally.
    EXPECT_EQ(pay("1.00", "a").status, 200);
}

TEST_F(FaultPlanFixture, HeldConnectionIsLetGoAtTheHangLimit) {
    // The server limit of 200 ms is far below the client's 4000 ms, so the error code shows which
    // side gave up. The fault is ordered after the restart so that it reaches the server that will
    // get the request.
    sandbox::HttpLimits shortHang = testLimits();
    shortHang.hangLimit = std::chrono::milliseconds(200);
    start(settings, shortHang);
    addFault(R"({"request":"token","fault":"hang"})");
    HttpCall request;
    request.url = serviceUrl("");
    request.timeoutMs = 4000;
    // Closed by the server, not timed out by the client.
    EXPECT_EQ(perform(request).code, CURLE_GOT_NOTHING);
}

TEST_F(FaultPlanFixture, StoppingTheServerEndsAHeldConnection) {
    addFault(R"({"request":"token","fault":"hang"})");
    HttpOutcome held;
    // perform() blocks while the connection is held, so it needs its own thread to leave this one
    // free to stop the server.
    std::thread client([this, &held] {
        HttpCall request;
        request.url = serviceUrl("");
        request.timeoutMs = 4000;
        held = perform(request);
    });
    // Wait, bounded, until the sandbox has the request in hand.
    for (int i = 0; i < 200 && lastOutcome("/v2/merchant/") != "fault hang before"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above sleeps for at most 200 times 10 ms, or 2 seconds, against the client's limit
    // of 4 seconds. Stopping before the request had arrived would test a failed connection instead
    // of a held one.
    server->stop();
    // The client thread writes to held, so it may be read only after the join.
    client.join();
    EXPECT_EQ(held.code, CURLE_GOT_NOTHING);
}

} // namespace
