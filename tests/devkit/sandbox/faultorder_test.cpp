/*
 * Checks how the sandbox reads fault orders, apart from what the faults do to traffic. Malformed
 * orders must be answered with 400 and a message that names the mistake, and must not enter the
 * plan. Other tests fix the defaults shown in the answer, the older request names that are still
 * accepted, and the list of unused orders returned when the plan is deleted. Orders go through
 * control() where the answer itself is examined, and through addFault() where it is enough that
 * they were accepted.
 */
#include "faultfixture.h"
#include "rowname.h"

#include <QJsonDocument>

namespace {

using FaultOrderFixture = FaultFixture;

// One malformed order with the text its error message has to contain.
struct BadOrder {
    const char *name;
    // Sent exactly as written, so it can also hold text that is not JSON at all.
    const char *body;
    // What the error must name, so that the mistake can be found.
    const char *named;
};

// Prints the row's name; without this GoogleTest would show the raw bytes of the pointers.
void PrintTo(const BadOrder &order, std::ostream *out) {
    *out << order.name;
}

class BadOrders : public FaultFixture, public ::testing::WithParamInterface<BadOrder> {};

TEST_P(BadOrders, AreRefusedWithTheirMistakeNamedAndLeaveThePlanAlone) {
    // Goes through control() because addFault() would fail the test on any status other than 200.
    const HttpOutcome reply = control("POST", "fault", GetParam().body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.json().value("error").toString().contains(QString(GetParam().named)))
        << reply.body;
    // A bad order for "payment" or "any" that had been stored in spite of the 400 would strike
    // this payment, so its success shows that the plan is still empty.
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), 0);
    EXPECT_EQ(paymentCount(), 1);
}

// The rows cover wrong types, values out of range (status 199 and 600, count 0 and 1.5), and
// members that do not fit the chosen fault, moment or request, such as a status for a drop.
// Expected names carry their quotes, so "\"count\"" matches the member as quoted in the message
// and not the bare word. For the unknown fault "slow" the expected text is "repeat_id", which the
// order does not contain, so the message has to mention a fault that exists.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOrders,
    ::testing::Values(
        BadOrder{"notJson", "refuse", "JSON object"},
        BadOrder{"unknownRequest", R"({"request":"refund","fault":"drop"})", "refund"},
        BadOrder{"unknownFault", R"({"request":"payment","fault":"slow"})", "repeat_id"},
        BadOrder{"noFault", R"({"request":"payment"})", "\"fault\""},
        BadOrder{"zeroCount", R"({"request":"payment","fault":"drop","count":0})", "\"count\""},
        BadOrder{"textCount", R"({"request":"payment","fault":"drop","count":"2"})", "\"count\""},
        BadOrder{"halfCount", R"({"request":"payment","fault":"drop","count":1.5})", "\"count\""},
        BadOrder{"unknownWhen", R"({"request":"payment","fault":"drop","when":"later"})",
                 "\"when\""},
        BadOrder{"misspeltMember", R"({"request":"payment","fault":"refuse","stauts":400})",
                 "stauts"},
        BadOrder{"statusOfADrop", R"({"request":"payment","fault":"drop","status":400})",
                 "\"status\""},
        BadOrder{"statusBelow200", R"({"request":"payment","fault":"refuse","status":199})",
                 "\"status\""},
        BadOrder{"statusAbove599", R"({"request":"payment","fault":"refuse","status":600})",
                 "\"status\""},
        BadOrder{"textStatus", R"({"request":"payment","fault":"refuse","status":"400"})",
                 "\"status\""},
        BadOrder{"codeOfADrop", R"({"request":"payment","fault":"drop","code":-5})", "\"code\""},
        BadOrder{"zeroCode", R"({"request":"payment","fault":"refuse","code":0})", "\"code\""},
        BadOrder{"zeroCodeAsText", R"({"request":"payment","fault":"refuse","code":"0"})",
                 "\"code\""},
        BadOrder{"nullCode", R"({"request":"payment","fault":"refuse","code":null})", "\"code\""},
        BadOrder{"listCode", R"({"request":"payment","fault":"refuse","code":[1]})", "\"code\""},
        BadOrder{"numberNote", R"({"request":"payment","fault":"refuse","note":5})", "\"note\""},
        BadOrder{"noteOfAnEmptyReply", R"({"request":"payment","fault":"empty","note":"x"})",
                 "\"note\""},
        BadOrder{"withIdBeforeActing", R"({"request":"payment","fault":"refuse","with_id":true})",
                 "\"with_id\""},
        BadOrder{"withIdOfADrop",
                 R"({"request":"payment","fault":"drop","when":"after","with_id":true})",
                 "\"with_id\""},
        BadOrder{"withIdOfTheModeSwitch",
                 R"({"request":"confirm_mode","fault":"refuse","when":"after","with_id":true})",
                 "\"with_id\""},
        BadOrder{"withIdOfAToken",
                 R"({"request":"token","fault":"refuse","when":"after","with_id":true})",
                 "\"with_id\""},
        BadOrder{"withIdAsText",
                 R"({"request":"payment","fault":"refuse","when":"after","with_id":"yes"})",
                 "\"with_id\""},
        BadOrder{"repeatIdAfterActing",
                 R"({"request":"payment","fault":"repeat_id","when":"after"})", "repeat_id"},
        BadOrder{"repeatIdOfAConfirmation", R"({"request":"payment_confirm","fault":"repeat_id"})",
                 "repeat_id"},
        BadOrder{"repeatIdOfAnyRequest", R"({"request":"any","fault":"repeat_id"})", "repeat_id"},
        BadOrder{"codeOfARepeatedSuccess", R"({"request":"payment","fault":"repeat_id","code":-5})",
                 "\"reply\":\"refusal\""},
        BadOrder{"unknownRepeatReply",
                 R"({"request":"payment","fault":"repeat_id","reply":"maybe"})", "\"reply\""},
        BadOrder{"replyOfARefuse", R"({"request":"payment","fault":"refuse","reply":"refusal"})",
                 "\"reply\""},
        BadOrder{"msOfADrop", R"({"request":"payment","fault":"drop","ms":100})", "\"ms\""},
        BadOrder{"zeroMs", R"({"request":"payment","fault":"delay","ms":0})", "\"ms\""},
        BadOrder{"msPastTheHangLimit", R"({"request":"payment","fault":"delay","ms":120001})",
                 "\"ms\""},
        BadOrder{"textMs", R"({"request":"payment","fault":"delay","ms":"100"})", "\"ms\""}),
    RowName());

TEST_F(FaultOrderFixture, TheAnswerShowsTheOrderWithItsDefaults) {
    const HttpOutcome refusal =
        control("POST", "fault", R"({"request":"confirm","fault":"refuse","when":"after"})");
    // The objects are compared whole, so a missing or extra member fails as well as a wrong value.
    // The order said "confirm" and the answer shows the current name, "payment_confirm".
    EXPECT_EQ(refusal.json(), (QJsonObject{{"request", "payment_confirm"},
                                           {"fault", "refuse"},
                                           {"count", 1},
                                           {"when", "after"},
                                           {"status", 200},
                                           {"code", -90},
                                           {"note", "Сервис отказал в операции"},
                                           {"with_id", false}}))
        << refusal.body;
    // The repeat_id order below names no payment, and its answer must show this one, so the
    // payment has to exist first. The refusal ordered above is for confirmations and does not
    // touch it.
    const QString latest = idOf(pay("1.00", "a"));
    const HttpOutcome repeat =
        control("POST", "fault", R"({"request":"payment","fault":"repeat_id","count":2})");
    // The members depend on the fault: this answer has "reply" and "payment_id" but no "status",
    // "code" or "note".
    EXPECT_EQ(repeat.json(), (QJsonObject{{"request", "payment"},
                                          {"fault", "repeat_id"},
                                          {"count", 2},
                                          {"when", "before"},
                                          {"reply", "success"},
                                          {"payment_id", latest}}))
        << repeat.body;
    // Only the answer is looked at; no payment follows, so the delay is not used in this test.
    const HttpOutcome delay = control("POST", "fault", R"({"request":"payment","fault":"delay"})");
    EXPECT_EQ(delay.json(), (QJsonObject{{"request", "payment"},
                                         {"fault", "delay"},
                                         {"count", 1},
                                         {"when", "before"},
                                         {"ms", 1000}}))
        << delay.body;
}

// Pairs an older request name with the one it stands for now.
struct FormerName {
    // The name written in the order; it also serves as the name of the test case.
    const char *former;
    const char *current;
    // The other of the two, which an order by the former name must not touch.
    const char *other;

    std::string name() const { return former; }
};

class FormerNames : public FaultFixture, public ::testing::WithParamInterface<FormerName> {
protected:
    // Sends the request that a current name stands for. Anything other than "payment_confirm" is
    // taken as the mode switch, which ignores the id, so a further name needs its own branch here.
    HttpOutcome send(const std::string &request, const std::string &id) {
        if (request == "payment_confirm")
            return confirm(id);
        return setConfirmation(true);
    }
};

// Scripts written before the requests were renamed fault what they always did.
TEST_P(FormerNames, FaultTheRequestTheyAlwaysMeant) {
    // Has to come before the order: madePayment() switches the confirmation mode itself and would
    // use up the fault in the "confirmation" row. It passes true so that the payment is left for
    // send() to confirm.
    const std::string id = madePayment(true);
    const HttpOutcome taken =
        control("POST", "fault",
                std::string(R"({"request":")") + GetParam().former + R"(","fault":"refuse"})");
    ASSERT_EQ(taken.status, 200) << taken.body;
    // The answer gives the current name even though the order used the former one.
    EXPECT_EQ(taken.json().value("request").toString().toStdString(), GetParam().current);

    // The other request goes first, while the fault is still waiting, so its 0 shows that the
    // fault does not apply to it. In the "confirm" row the mode switch gives 0, the first
    // confirmation -90 and the second 0.
    EXPECT_EQ(errorCodeOf(send(GetParam().other, id)), 0);
    EXPECT_EQ(errorCodeOf(send(GetParam().current, id)), -90);
    // The default count of 1 is used up. The refusal came before any work was done, so the same
    // request can still succeed.
    EXPECT_EQ(errorCodeOf(send(GetParam().current, id)), 0);
}

// The two rows mirror each other because the former names are easily confused: "confirm" meant a
// payment's confirmation and "confirmation" meant the mode switch.
INSTANTIATE_TEST_SUITE_P(Table, FormerNames,
                         ::testing::Values(FormerName{"confirm", "payment_confirm", "confirm_mode"},
                                           FormerName{"confirmation", "confirm_mode",
                                                      "payment_confirm"}),
                         RowName());

TEST_F(FaultOrderFixture, ForgettingThePlanListsWhatWasNotUsedUp) {
    addFault(R"({"request":"payment","fault":"refuse","count":2})");
    addFault(R"({"request":"payment_confirm","fault":"drop","when":"after"})");
    // Uses one of the two ordered refusals and leaves the order for confirmations untouched.
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), -90);

    // DELETE does two things at once: it empties the plan and returns what was still in it.
    const HttpOutcome forgotten = control("DELETE", "fault");
    ASSERT_EQ(forgotten.status, 200) << forgotten.body;
    const QJsonArray unused = forgotten.json().value("unused").toArray();
    // Stops the test here if the size is wrong, since the lines below index both entries.
    ASSERT_EQ(unused.size(), 2) << forgotten.body;
    // Entries come in the order they were given, so the partly used refusal is first, with its
    // remaining count and not the original 2.
    EXPECT_EQ(unused[0].toObject().value("fault").toString(), "refuse");
    EXPECT_EQ(unused[0].toObject().value("count").toInt(), 1) << "one of two was used";
    EXPECT_EQ(unused[1].toObject().value("request").toString(), "payment_confirm");

    // The refusal that was left over would have struck this payment if DELETE had only listed the
    // plan.
    EXPECT_EQ(errorCodeOf(pay("1.00", "a")), 0) << "the plan is empty";
    // Deleting an empty plan is not an error and lists nothing.
    EXPECT_EQ(control("DELETE", "fault").json().value("unused").toArray().size(), 0);
    EXPECT_EQ(control("PUT", "fault").status, 405);
}

} // namespace
