// Every host-reachable service request under every fault the sandbox can
// stage, before and after the service acts; a confirmation without a settled
// answer whose reversal fails too; refusals after the service acted; and
// payment replies that repeat the id of an earlier sale. One table, one fresh
// sandbox and pos-host session per case.

#include "e2e.h"
#include "ledgeragreement.h"
#include "rowname.h"
#include "secretscan.h"
#include "till.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

using namespace reliability;

namespace {

constexpr int timeoutSeconds = 2;
// How long to wait for a reply at all, so that an overrun fails instead of
// hanging: far above any case's wait, so that a busy disk or CPU never
// decides a verdict. What a case may wait on is counted, not timed.
constexpr int replyWaitMs = 30000;
constexpr qint32 stagedSum = 1000;
constexpr qint32 faultedSum = 2345;
constexpr qint32 recoverySum = 3456;

enum class Operation { FirstPayment, Payment, Cancel, FiscalData };

// What the service holds for the faulted operation's target afterwards.
enum class Outcome { NoPayment, Pending, Confirmed, Reversed, QrMissing, QrStored };

const char *outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::NoPayment:
        return "no payment";
    case Outcome::Pending:
        return "pending";
    case Outcome::Confirmed:
        return "confirmed";
    case Outcome::Reversed:
        return "reversed";
    case Outcome::QrMissing:
        return "no fiscal QR";
    case Outcome::QrStored:
        return "fiscal QR stored";
    }
    return "?";
}

struct RequestKind {
    const char *name;
    const char *faultRequest; // the sandbox's name for the request in a fault order
    Operation operation;      // the host operation that sends it
    Outcome ifRefused;
    Outcome ifFaultedBefore;
    Outcome ifFaultedAfter;
};

// The token request has no row: no host operation sends it. A confirmation
// without a readable answer is reversed at once, whether or not it was done.
const RequestKind requestKinds[] = {
    {"ConfirmationSwitch", "confirm_mode", Operation::FirstPayment, Outcome::NoPayment,
     Outcome::NoPayment, Outcome::NoPayment},
    {"Payment", "payment", Operation::Payment, Outcome::NoPayment, Outcome::NoPayment,
     Outcome::Pending},
    {"Confirm", "payment_confirm", Operation::Payment, Outcome::Pending, Outcome::Reversed,
     Outcome::Reversed},
    {"Reversal", "reversal", Operation::Cancel, Outcome::Confirmed, Outcome::Confirmed,
     Outcome::Reversed},
    {"FiscalData", "ofd", Operation::FiscalData, Outcome::QrMissing, Outcome::QrMissing,
     Outcome::QrStored},
};
const RequestKind &paymentKind = requestKinds[1];
const RequestKind &confirmKind = requestKinds[2];

const char *const stateUnknown = stateUnknownMessageId;
const char *const unconfirmedReversed = "requestUnconfirmedPaymentReversed";
const char *const repeatedPaymentId = "requestRepeatedPaymentId";
const QString plannedRefusalNote = QStringLiteral("Сервис отказал в операции");

const char *const faults[] = {"hang", "drop", "garbage", "empty", "http500", "refuse"};

struct MatrixCase {
    const RequestKind *kind;
    QString fault;
    QString when;
    // A second fault, on the reversal that a confirmation without an answer brings.
    QString reversalFault = QString();
    QString reversalWhen = QString();
    // Further members of the first order: how a refusal looks ("status", and
    // "code" only to make it unreadable; "with_id") or a repeated id ("reply").
    QJsonObject shape = QJsonObject();
    const char *shapeName = "";
    // A lost reply to the confirmation that a repeated id must not bring.
    bool thenConfirmationLost = false;

    bool after() const { return when == "after"; }
    bool refused() const { return fault == "refuse"; }
    bool repeatedId() const { return fault == "repeat_id"; }
    bool reversalDone() const { return reversalFault.isEmpty() || reversalWhen == "after"; }
    // A readable refusal in a completed exchange: the service's settled word.
    bool settledRefusal() const {
        return refused() && !shape.contains("code") && shape.value("status").toInt(200) / 100 == 2;
    }
    // Anything else in answer to the confirmation: the plugin reverses the payment.
    bool unknownConfirmation() const { return kind == &confirmKind && !settledRefusal(); }
    Outcome expected() const {
        if (repeatedId())
            return Outcome::NoPayment;
        if (unknownConfirmation() && !reversalDone())
            return after() ? Outcome::Confirmed : Outcome::Pending;
        if (refused() && !after() && !unknownConfirmation())
            return kind->ifRefused;
        return after() ? kind->ifFaultedAfter : kind->ifFaultedBefore;
    }
    QJsonObject order() const {
        QJsonObject order = shape;
        order.insert("request", kind->faultRequest);
        order.insert("fault", fault);
        order.insert("when", when);
        return order;
    }
    // The fault orders that the plugin must never meet.
    int unusedOrders() const { return thenConfirmationLost ? 1 : 0; }
    // A lost reversal reply leaves the plugin as unsure as a failed reversal.
    const char *expectedMessageId() const {
        return reversalFault.isEmpty() ? unconfirmedReversed : stateUnknown;
    }
    // Each held connection costs the host one timeout, and only those do.
    int heldConnections() const { return (fault == "hang") + (reversalFault == "hang"); }
    // A coarse guard against a hang only: several times the expected wait.
    int hangGuardMs() const {
        return 4 * std::max(1, heldConnections()) * timeoutSeconds * 1000 + 10000;
    }
    bool lostReversal() const {
        return (kind->faultRequest == QString("reversal") && after()) ||
               (!reversalFault.isEmpty() && reversalWhen == "after");
    }
    std::string name() const {
        std::string text =
            std::string(kind->name) + "_" + fault.toStdString() + "_" + when.toStdString();
        if (*shapeName != 0)
            text += std::string("_") + shapeName;
        if (!reversalFault.isEmpty())
            text +=
                "_thenReversal_" + reversalFault.toStdString() + "_" + reversalWhen.toStdString();
        if (thenConfirmationLost)
            text += "_thenConfirmationLost";
        return text;
    }
};

std::vector<MatrixCase> matrixCases() {
    std::vector<MatrixCase> cases;
    for (const RequestKind &kind : requestKinds) {
        for (const char *fault : faults) {
            cases.push_back({&kind, fault, "before"});
            // A refusal is an answer of the service that did nothing.
            if (QString(fault) != "refuse")
                cases.push_back({&kind, fault, "after"});
        }
    }
    // The confirmation's answer lost, and the reversal that follows failing too.
    const std::pair<const char *, const char *> reversalFaults[] = {
        {"drop", "before"}, {"refuse", "before"}, {"http500", "before"},
        {"drop", "after"},  {"hang", "after"},
    };
    for (const char *fault : {"drop", "hang", "http500"}) {
        for (const auto &[reversalFault, reversalWhen] : reversalFaults)
            cases.push_back({&confirmKind, fault, "after", reversalFault, reversalWhen});
    }
    cases.push_back({&confirmKind, "drop", "before", "drop", "before"});

    // A payment refused after the service made it, with its id and without.
    cases.push_back({&paymentKind, "refuse", "after", {}, {}, {{"with_id", true}}, "withId"});
    cases.push_back({&paymentKind, "refuse", "after"});
    // A confirmation done, then answered with a refusal that is not the
    // service's settled word: a gateway's JSON under an HTTP error status, or
    // a code that cannot be read.
    const std::pair<int, const char *> errorStatuses[] = {
        {302, "status302"}, {500, "status500"}, {502, "status502"}, {504, "status504"}};
    for (const auto &[status, name] : errorStatuses)
        cases.push_back({&confirmKind, "refuse", "after", {}, {}, {{"status", status}}, name});
    cases.push_back({&confirmKind, "refuse", "after", {}, {}, {{"code", "00"}}, "codeText00"});
    cases.push_back({&confirmKind, "refuse", "after", {}, {}, {{"code", 1.5}}, "codeFraction"});
    cases.push_back({&confirmKind,
                     "refuse",
                     "after",
                     {},
                     {},
                     {{"code", 1.5}, {"status", 409}},
                     "codeFraction409"});
    // The payment reply carries the id of the sale staged before, as a success
    // and as a refusal; the confirmation it could bring gets no answer.
    cases.push_back({&paymentKind, "repeat_id", "before", {}, {}, {}, "success", true});
    cases.push_back(
        {&paymentKind, "repeat_id", "before", {}, {}, {{"reply", "refusal"}}, "refusal", true});
    return cases;
}

void PrintTo(const MatrixCase &matrixCase, std::ostream *out) {
    *out << matrixCase.name();
}

int casesTried = 0;
int casesFailed = 0;
// Ledger entries that disagree with what the host was told, over all cases.
int disagreements = 0;
// Sales made before the faulted operation, held as paid, reversed without the host's cancel.
int earlierSalesReversed = 0;

class MatrixSummary : public ::testing::Environment {
public:
    void SetUp() override {
        std::cout << "token request: not reachable from the host (no host operation fetches a "
                     "token), so it has no row in the fault matrix\n";
    }
    void TearDown() override {
        const QByteArray shards = qgetenv("GTEST_TOTAL_SHARDS");
        const QByteArray share =
            shards.isEmpty()
                ? QByteArray()
                : " (share " + QByteArray::number(qgetenv("GTEST_SHARD_INDEX").toInt() + 1) +
                      " of " + shards + ")";
        std::cout << "fault matrix" << share.constData() << ": " << casesTried << " cases tried, "
                  << casesFailed << " failed, " << disagreements
                  << " ledger disagreements (e.g. confirmed while the host was told it failed), "
                  << earlierSalesReversed
                  << " earlier sales reversed (held as paid by the host, never cancelled by it)"
                  << std::endl;
    }
};

::testing::Environment *const summary = ::testing::AddGlobalTestEnvironment(new MatrixSummary);

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
        PluginSettings settings = sandbox.pluginSettings(true);
        settings.timeout = timeoutSeconds;
        ASSERT_TRUE(root.writeSettings(settings));
        ASSERT_TRUE(session.start(root.path(), {"--log-level", "debug"}))
            << qPrintable(session.error());
    }

    void TearDown() override {
        ++casesTried;
        if (HasFailure())
            ++casesFailed;
    }

    // The ledger's payments; a ledger that could not be read fails the case
    // with that reason, never counts as one without payments.
    QJsonArray ledgerPayments() const {
        const auto payments = sandbox.payments();
        if (!payments)
            ADD_FAILURE() << qPrintable(sandbox.readFailure());
        return payments.value_or(QJsonArray());
    }

    QSet<QString> paymentIds() const {
        QSet<QString> ids;
        for (const QJsonValue &payment : ledgerPayments())
            ids.insert(payment.toObject().value("id").toString());
        return ids;
    }

    // Sales in `before` that the host holds as paid and the service now holds reversed,
    // though the host never cancelled them.
    QStringList reversedEarlierSales(const QSet<QString> &before, const LostReplies &lost) const {
        QStringList reversed;
        for (const QJsonValue &entry : ledgerPayments()) {
            const QString id = entry.toObject().value("id").toString();
            if (before.contains(id) && till.record().paid.contains(id) &&
                !till.record().cancelled.contains(id) && !lost.reversed.contains(id) &&
                entry.toObject().value("state").toString() == "reversed")
                reversed << id;
        }
        return reversed;
    }

    // The service requests received so far (control requests left out), with
    // how the sandbox answered each.
    QJsonArray serviceRequests() const {
        QJsonArray received;
        const QJsonArray requests =
            sandbox.requests().value_or(QJsonObject()).value("requests").toArray();
        for (const QJsonValue &request : requests) {
            if (!request.toObject().value("path").toString().contains("/_sandbox/"))
                received.append(request);
        }
        return received;
    }

    // Requests after the first `from` that the sandbox held until the plugin gave up.
    int heldSince(int from) const {
        const QJsonArray requests = serviceRequests();
        int held = 0;
        for (int i = from; i < requests.size(); ++i) {
            const QString outcome = requests[i].toObject().value("outcome").toString();
            held += outcome.startsWith("fault hang ") || outcome.contains("then fault hang ");
        }
        return held;
    }

    bool sentAReversal() const {
        const QJsonArray requests =
            sandbox.requests().value_or(QJsonObject()).value("requests").toArray();
        for (const QJsonValue &request : requests) {
            if (request.toObject().value("path").toString().contains("/payment/reversal/"))
                return true;
        }
        return false;
    }

    // The one payment that appeared since `before`, if exactly one did.
    std::optional<QJsonObject> newPayment(const QSet<QString> &before) const {
        std::optional<QJsonObject> found;
        for (const QJsonValue &entry : ledgerPayments()) {
            if (before.contains(entry.toObject().value("id").toString()))
                continue;
            if (found)
                return std::nullopt;
            found = entry.toObject();
        }
        return found;
    }

    Reply run(Operation operation, const QString &target, qint32 sum) {
        switch (operation) {
        case Operation::FirstPayment:
        case Operation::Payment:
            return till.pay(sum, replyWaitMs);
        case Operation::Cancel:
            return till.cancel(target, replyWaitMs);
        case Operation::FiscalData:
            return till.deliver(target, qrText, replyWaitMs);
        }
        return Reply();
    }

    std::optional<Outcome> observe(Operation operation, const QString &target,
                                   const QSet<QString> &before) const {
        if (operation == Operation::FiscalData) {
            const auto payment = sandbox.payment(target);
            if (!payment)
                return std::nullopt;
            return payment->value("qr").toString() == qrText ? Outcome::QrStored
                                                             : Outcome::QrMissing;
        }
        std::optional<QJsonObject> payment;
        if (operation == Operation::Cancel)
            payment = sandbox.payment(target);
        else if (paymentIds() == before)
            return Outcome::NoPayment;
        else
            payment = newPayment(before);
        if (!payment)
            return std::nullopt;
        const QString state = payment->value("state").toString();
        if (state == "pending" || state == "expired")
            return Outcome::Pending;
        if (state == "confirmed")
            return Outcome::Confirmed;
        if (state == "reversed")
            return Outcome::Reversed;
        return std::nullopt;
    }

    // The same host operation again, on a fresh target where one is needed.
    Reply recover(Operation operation, const QString &target) {
        if (operation != Operation::Cancel)
            return run(operation, target, recoverySum);
        const Reply paid = till.pay(recoverySum, replyWaitMs);
        EXPECT_TRUE(paid.succeeded()) << qPrintable(paid.text());
        return till.cancel(paid.rrn(), replyWaitMs);
    }

    const QString qrText = QStringLiteral("t=20240115T1030&s=23.45&fn=9960440300012345&i=42");
    e2e::SandboxProcess sandbox;
    TillRoot root;
    e2e::PosHostSession session;
    Till till{session};
};

TEST_P(FaultMatrix, HostGetsAClearFailureInTimeAndTheLedgerAgrees) {
    const MatrixCase &matrixCase = GetParam();
    const Operation operation = matrixCase.kind->operation;

    QString target;
    if (operation != Operation::FirstPayment) {
        const Reply staged = till.pay(stagedSum, replyWaitMs);
        ASSERT_TRUE(staged.succeeded()) << qPrintable(staged.text());
        target = staged.rrn();
    }
    const QSet<QString> before = paymentIds();

    ASSERT_TRUE(sandbox.fault(matrixCase.order()));
    if (!matrixCase.reversalFault.isEmpty()) {
        ASSERT_TRUE(
            sandbox.fault("reversal", matrixCase.reversalFault, 1, matrixCase.reversalWhen));
    }
    if (matrixCase.thenConfirmationLost) {
        ASSERT_TRUE(sandbox.fault("payment_confirm", "drop", 1, "after"));
    }
    const int requestsBefore = serviceRequests().size();
    const Reply faulted = run(operation, target, faultedSum);
    ASSERT_TRUE(faulted.json.has_value()) << "no answer within " << replyWaitMs << " ms";
    // The host waited on exactly the connections that the case holds, no
    // more: a request sent again into a held connection would show here.
    EXPECT_EQ(heldSince(requestsBefore), matrixCase.heldConnections())
        << QJsonDocument(serviceRequests()).toJson(QJsonDocument::Compact).constData();
    EXPECT_LE(faulted.elapsedMs, matrixCase.hangGuardMs())
        << "a coarse hang guard, several times the wait on "
        << std::max(1, matrixCase.heldConnections()) << " timeout(s) of " << timeoutSeconds << " s";
    EXPECT_FALSE(faulted.succeeded()) << qPrintable(faulted.text());
    if (operation == Operation::FiscalData)
        EXPECT_EQ(*faulted.json, (QJsonObject{{"delivered", false}}));
    else
        EXPECT_FALSE(faulted.messageRu().isEmpty()) << qPrintable(faulted.text());

    const std::optional<Outcome> outcome = observe(operation, target, before);
    ASSERT_TRUE(outcome.has_value()) << "the ledger does not show the target";
    EXPECT_EQ(outcomeName(*outcome), std::string(outcomeName(matrixCase.expected())));

    if (matrixCase.unknownConfirmation()) {
        // The host keeps the id of the payment it was told about.
        const QString id = newPayment(before).value_or(QJsonObject()).value("id").toString();
        EXPECT_EQ(faulted.additionalRrn().toStdString(), id.toStdString());
        EXPECT_EQ(faulted.rrn().toStdString(), "");
        EXPECT_EQ(faulted.messageId().toStdString(), matrixCase.expectedMessageId());
    } else if (matrixCase.kind == &paymentKind && matrixCase.refused()) {
        // The service's refusal, with the id it carried; nothing was confirmed.
        const QString id = matrixCase.shape.value("with_id").toBool()
                               ? newPayment(before).value_or(QJsonObject()).value("id").toString()
                               : QString();
        EXPECT_EQ(faulted.json->value("code").toInt(), -90) << qPrintable(faulted.text());
        EXPECT_EQ(faulted.messageRu(), plannedRefusalNote);
        EXPECT_EQ(faulted.additionalRrn().toStdString(), id.toStdString());
    } else if (matrixCase.repeatedId()) {
        EXPECT_EQ(faulted.messageId().toStdString(), repeatedPaymentId);
        EXPECT_EQ(faulted.rrn().toStdString(), "");
        EXPECT_EQ(faulted.additionalRrn().toStdString(), "") << "no id for the host to act on";
        EXPECT_FALSE(sentAReversal());
        bool named = false;
        for (const QByteArray &line : session.standardError().split('\n'))
            named = named || (line.contains(" ERROR ") && line.contains(target.toUtf8()));
        EXPECT_TRUE(named) << "no error line names the repeated id " << qPrintable(target);
        EXPECT_EQ(till.record().paid.value(target), stagedSum) << "the host holds the sale";
    }

    // What the plugin never asked for stays in the plan, and is cleared for the recovery.
    const std::optional<QJsonArray> unused = sandbox.forgetFaults();
    ASSERT_TRUE(unused.has_value());
    EXPECT_EQ(unused->size(), matrixCase.unusedOrders())
        << QJsonDocument(*unused).toJson(QJsonDocument::Compact).constData();

    LostReplies lost;
    if (matrixCase.lostReversal())
        lost.reversed.insert(operation == Operation::Cancel ? target : faulted.additionalRrn());

    const Reply recovered = recover(operation, target);
    EXPECT_TRUE(recovered.succeeded()) << "after the fault: " << qPrintable(recovered.text());

    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << "the ledger could not be read, so nothing is counted as lost: "
                          << qPrintable(sandbox.readFailure());
    for (const QString &problem : ledgerDisagreements(*payments, till.record(), lost)) {
        ++disagreements;
        ADD_FAILURE() << qPrintable(problem);
    }
    for (const QString &id : reversedEarlierSales(before, lost)) {
        ++earlierSalesReversed;
        ADD_FAILURE() << "the earlier sale " << qPrintable(id) << " was reversed";
    }

    const QByteArray log = session.standardError();
    const QByteArray everything =
        log + till.replies() + sandbox.standardOutput() + sandbox.standardError();
    EXPECT_EQ(secretsIn(everything, {sandbox.options().secretKey, till.tokens()}), QStringList());
    EXPECT_FALSE(log.contains("установите права доступа 600")) << "settings are mode 0600";
    EXPECT_EQ(session.finish(), 0);

    std::cout << "  " << matrixCase.name() << ": answered in " << faulted.elapsedMs << " ms ("
              << qPrintable(operation == Operation::FiscalData ? faulted.text()
                                                               : faulted.messageRu())
              << "); service: " << outcomeName(*outcome)
              << (lost.reversed.isEmpty() ? "" : " [reversal done, reply lost]") << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrix, ::testing::ValuesIn(matrixCases()), RowName());

} // namespace
