/*
 * Makes a row of good and bad payments in one host session and balances the plugin's answers
 * against the sandbox's ledger. Each answer is first checked against the payment it names, then
 * the confirmed payments are counted over the whole ledger. The cases cross confirmation on and
 * off with numeric and string ids.
 */
#include "e2e.h"
#include "expectedamount.h"
#include "rowname.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace e2e;

namespace {

struct LedgerCase {
    const char *name;
    bool confirmMode;
    bool stringIds;
    const char *expectedMode; // the mode the sandbox ends up in
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of LedgerCase. It
// makes failures show the case name.
void PrintTo(const LedgerCase &value, std::ostream *out) {
    *out << value.name;
}

class PaymentLedgerTest : public ::testing::TestWithParam<LedgerCase> {
protected:
    // The order matters: the settings are taken from the started sandbox, and the session starts
    // on the folder they were written to. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        SandboxOptions options;
        options.stringIds = GetParam().stringIds;
        ASSERT_TRUE(sandbox.start(options)) << qPrintable(sandbox.error());
        ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(GetParam().confirmMode)));
        ASSERT_TRUE(session.start(root.path())) << qPrintable(session.error());
    }

    // A function that returns a value cannot use ASSERT. A missing answer becomes an empty object,
    // which then also fails the check for a code other than 0.
    QJsonObject pay(qint32 sum, const QString &token) {
        const auto answer = session.send(payLine(sum, token, "CB-7"));
        EXPECT_TRUE(answer.has_value()) << session.standardError().constData();
        return answer.value_or(QJsonObject());
    }

    SandboxProcess sandbox;
    TillRoot root;
    PosHostSession session;
};

struct Taken {
    QJsonObject answer;
    qint32 sum;
};

TEST_P(PaymentLedgerTest, EverySuccessIsOneConfirmedPaymentAndEveryFailureNone) {
    const QString reused = freshToken();
    std::vector<Taken> taken;
    taken.push_back({pay(1250, freshToken()), 1250});
    taken.push_back({pay(1, reused), 1});
    taken.push_back({pay(99999, freshToken()), 99999});
    taken.push_back({pay(700, reused), 700});   // the service refuses a token used before
    taken.push_back({pay(0, freshToken()), 0}); // and an amount that is not positive
    taken.push_back({pay(100, freshToken()), 100});

    const auto ledger = sandbox.ledger();
    ASSERT_TRUE(ledger.has_value());
    EXPECT_EQ(ledger->value("confirmation_mode").toString(), GetParam().expectedMode);
    const QJsonArray payments = ledger->value("payments").toArray();

    int successes = 0;
    for (const Taken &entry : taken) {
        const QString rrn = entry.answer.value("rrn").toString();
        SCOPED_TRACE("sum " + std::to_string(entry.sum) + " rrn " + rrn.toStdString());
        if (entry.answer.value("success").toBool()) {
            ++successes;
            const auto payment = sandbox.payment(rrn);
            ASSERT_TRUE(payment.has_value());
            EXPECT_EQ(payment->value("state").toString(), "confirmed");
            EXPECT_EQ(payment->value("amount").toString(), expectedAmountText(entry.sum));
            EXPECT_EQ(payment->value("cashbox").toString(), "CB-7");
            EXPECT_EQ(entry.answer.value("terminalId").toString(), "77");
        } else {
            EXPECT_NE(entry.answer.value("code").toInt(), 0);
            EXPECT_FALSE(entry.answer.value("message").toObject().value("ru").toString().isEmpty());
            // A failed payment may still name an id. The payment may then exist in the ledger, but
            // not as confirmed.
            if (!rrn.isEmpty()) {
                const auto payment = sandbox.payment(rrn);
                EXPECT_FALSE(payment && payment->value("state").toString() == "confirmed");
            }
        }
    }
    // Six payments less the two refused. Without this fixed number, a run in which all of them
    // failed would balance too.
    EXPECT_EQ(successes, 4);
    int confirmed = 0;
    for (const QJsonValue &payment : payments)
        confirmed += payment.toObject().value("state").toString() == "confirmed";
    // The count comes from the ledger, so a confirmed payment that no answer reported shows up
    // here.
    EXPECT_EQ(confirmed, successes);
    EXPECT_EQ(session.finish(), 0);
}

const LedgerCase ledgerCases[] = {
    {"ConfirmOnNumericIds", true, false, "on"},
    {"ConfirmOnStringIds", true, true, "on"},
    {"ConfirmOffNumericIds", false, false, "off"},
    {"ConfirmOffStringIds", false, true, "off"},
};

INSTANTIATE_TEST_SUITE_P(Modes, PaymentLedgerTest, ::testing::ValuesIn(ledgerCases), RowName());

} // namespace
