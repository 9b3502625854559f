#include "faultfixture.h"
#include "rowname.h"

#include <functional>

namespace {

// A request about a payment, and how to see that the service carried it out.
struct PaymentRequest {
    const char *name;
    const char *path;
    bool confirmation;
    std::function<HttpOutcome(FaultFixture &, const std::string &)> send;
    std::function<bool(FaultFixture &, const std::string &)> carriedOut;
};

const PaymentRequest paymentRequest{
    "payment", "click_pass/payment", true,
    [](FaultFixture &f, const std::string &) { return f.pay("7.00", "after-token"); },
    [](FaultFixture &f, const std::string &) { return f.paymentCount() == 1; }};
const PaymentRequest confirmRequest{
    "payment_confirm", "click_pass/confirm", true,
    [](FaultFixture &f, const std::string &id) { return f.confirm(id); },
    [](FaultFixture &f, const std::string &id) { return f.stateOf(id) == "confirmed"; }};
const PaymentRequest reversalRequest{
    "reversal", "payment/reversal/77/", false,
    [](FaultFixture &f, const std::string &id) { return f.reverse(id); },
    [](FaultFixture &f, const std::string &id) { return f.stateOf(id) == "reversed"; }};

struct AfterRefusal {
    const char *name;
    const PaymentRequest *request;
    const char *members; // of the order, after request, fault and when
    int status;
    QJsonValue code;
    QString note;
    bool withId;
};

void PrintTo(const AfterRefusal &row, std::ostream *out) {
    *out << row.name;
}

class RefusalAfterActing : public FaultFixture,
                           public ::testing::WithParamInterface<AfterRefusal> {};

TEST_P(RefusalAfterActing, ComesWithTheOrderedStatusCodeNoteAndIdOnceTheServiceActed) {
    const AfterRefusal &row = GetParam();
    setConfirmation(row.request->confirmation);
    // The payment that a confirmation or reversal is about.
    std::string id = row.request == &paymentRequest ? "" : idOf(pay("4.20", "t")).toStdString();
    addFault(std::string(R"({"request":")") + row.request->name +
             R"(","fault":"refuse","when":"after")" + row.members + "}");

    const HttpOutcome refused = row.request->send(*this, id);
    if (id.empty())
        id = ledger()
                 .value("payments")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("id")
                 .toString()
                 .toStdString();
    EXPECT_TRUE(row.request->carriedOut(*this, id));
    EXPECT_EQ(refused.status, row.status);
    const QJsonObject body = refused.json();
    EXPECT_EQ(body.value("error_code"), row.code) << refused.body;
    EXPECT_EQ(body.value("error_note").toString(), row.note);
    if (row.withId)
        EXPECT_EQ(idOf(refused).toStdString(), id) << refused.body;
    else
        EXPECT_FALSE(body.contains("payment_id")) << refused.body;
    const std::string outcome = lastOutcome(settings.basePath + row.request->path +
                                            (row.request == &reversalRequest ? id : ""));
    EXPECT_EQ(outcome.rfind("ok ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find(", then fault refuse after"), std::string::npos) << outcome;
}

const QString plannedNote = QStringLiteral("Сервис отказал в операции");

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalAfterActing,
    ::testing::Values(
        AfterRefusal{"paymentDefaults", &paymentRequest, "", 200, -90, plannedNote, false},
        AfterRefusal{"paymentWithIdUnder500", &paymentRequest, R"(,"with_id":true,"status":500)",
                     500, -90, plannedNote, true},
        AfterRefusal{"confirmWithIdCodeAndNoteUnder502", &confirmRequest,
                     R"(,"with_id":true,"status":502,"code":-7,"note":"Шлюз недоступен")", 502, -7,
                     QStringLiteral("Шлюз недоступен"), true},
        AfterRefusal{"confirmCodeAsTextWithALeadingZero", &confirmRequest, R"(,"code":"00")", 200,
                     QStringLiteral("00"), plannedNote, false},
        AfterRefusal{"confirmFractionalCodeUnder504", &confirmRequest,
                     R"(,"code":1.5,"status":504)", 504, 1.5, plannedNote, false},
        AfterRefusal{"reversalBooleanCodeEmptyNoteWithId", &reversalRequest,
                     R"(,"code":false,"note":"","with_id":true)", 200, false, QString(), true}),
    RowName());

using RefusalFixture = FaultFixture;

TEST_F(RefusalFixture, TheCarriedIdKeepsTheFormOfTheServicesIds) {
    sandbox::ServiceSettings stringIds;
    stringIds.stringIds = true;
    start(stringIds);
    addFault(R"({"request":"payment","fault":"refuse","when":"after","with_id":true})");
    const HttpOutcome refused = pay("1.00", "a");
    ASSERT_TRUE(refused.json().value("payment_id").isString()) << refused.body;
    EXPECT_EQ(refused.json().value("payment_id").toString(),
              ledger().value("payments").toArray().at(0).toObject().value("id").toString());
}

TEST_F(RefusalFixture, NoIdIsCarriedWhenTheServiceItselfRefused) {
    addFault(R"({"request":"payment_confirm","fault":"refuse","when":"after","with_id":true,)"
             R"("code":-3})");
    const HttpOutcome refused = confirm("4710103925");
    EXPECT_EQ(errorCodeOf(refused), -3);
    EXPECT_FALSE(refused.json().contains("payment_id")) << refused.body;
    EXPECT_EQ(lastOutcome("/v2/merchant/click_pass/confirm"),
              "refused -40 (no payment with that id), then fault refuse after");
}

} // namespace
