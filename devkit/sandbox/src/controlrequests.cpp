/*
 * Serves the sandbox's own endpoints under /_sandbox/, through which a test looks into the
 * SandboxState and steers it. serveControl matches the path and method and calls a view, which
 * builds JSON from the ledger or the log, or an action, which changes the fault plan or clears the
 * state. Wrong use is answered by controlError with an "error" text, apart from the service's own
 * refusals. Each answer carries an outcome line beside the reply.
 */
#include "controlrequests.h"

#include "jsonbody.h"
#include "jsonreply.h"

#include <QJsonArray>
#include <QJsonValue>

namespace sandbox {

namespace {

const std::string prefix = "/_sandbox/";

Handled controlError(int status, const QString &text) {
    return {jsonResponse({{QStringLiteral("error"), text}}, status),
            "control error " + std::to_string(status)};
}

QJsonObject ledgerView(SandboxState &state, std::int64_t nowMs) {
    QJsonArray payments;
    for (const Payment &payment : state.ledger.payments(nowMs)) {
        // The id goes out as text because JSON numbers are commonly read as doubles, which are
        // exact only up to 2^53, while ids are 64-bit. A payment without fiscal data has a null
        // qr, so the key is there either way.
        payments.append(QJsonObject{
            {QStringLiteral("id"), QString::number(payment.id)},
            {QStringLiteral("amount"), payment.amount},
            {QStringLiteral("cashbox"), payment.cashbox},
            {QStringLiteral("state"), QLatin1String(paymentStateName(payment.state))},
            {QStringLiteral("qr"), payment.qr ? QJsonValue(*payment.qr) : QJsonValue()},
        });
    }
    return {{QStringLiteral("confirmation_mode"),
             state.ledger.confirmationMode() ? QStringLiteral("on") : QStringLiteral("off")},
            {QStringLiteral("payments"), payments}};
}

QJsonObject requestsView(const SandboxState &state) {
    QJsonArray requests;
    for (const RequestRecord &record : state.log.records()) {
        requests.append(QJsonObject{
            {QStringLiteral("verb"), QString::fromStdString(record.method)},
            {QStringLiteral("path"), QString::fromStdString(record.target)},
            {QStringLiteral("outcome"), QString::fromStdString(record.outcome)},
        });
    }
    return {{QStringLiteral("requests"), requests},
            {QStringLiteral("dropped"), static_cast<qint64>(state.log.droppedCount())}};
}

// Nothing is added to the plan until the body, the order and, for RepeatId, the payment to repeat
// have all been checked.
Handled addFault(const HttpRequest &request, SandboxState &state) {
    const auto body = parseObjectBody(request.body);
    if (!body)
        return controlError(400, QStringLiteral("body must be a JSON object"));
    QString error;
    auto order = parseFaultOrder(*body, error);
    if (!order)
        return controlError(400, error);
    // The id is fixed when the order is placed, so payments made between then and the fault do not
    // change which one is repeated. Without a payment there is no id to give, hence the refusal.
    if (order->fault == FaultKind::RepeatId) {
        const auto latest = state.ledger.latestId();
        if (!latest)
            return controlError(
                400, QStringLiteral("\"repeat_id\" needs a payment to repeat: take one first"));
        order->repeatedId = *latest;
    }
    state.faults.add(*order);
    // The outcome text is read from the JSON sent to the client, so log and reply describe the
    // order in the same words.
    const QJsonObject taken = faultOrderJson(*order);
    return {jsonResponse(taken), "ok fault " + taken.value("fault").toString().toStdString() + " " +
                                     taken.value("when").toString().toStdString() + " " +
                                     taken.value("request").toString().toStdString() + " x" +
                                     std::to_string(order->count)};
}

// The orders not used up tell a test which requests never came.
Handled forgetFaults(SandboxState &state) {
    QJsonArray unused;
    // clear() both empties the plan and returns what was left in it, so the orders are listed and
    // removed in one step.
    for (const FaultOrder &order : state.faults.clear())
        unused.append(faultOrderJson(order));
    return {jsonResponse({{QStringLiteral("unused"), unused}}),
            "ok faults forgotten, " + std::to_string(unused.size()) + " unused"};
}

// A new part of SandboxState has to be cleared here too, or it would carry over from one test to
// the next.
Handled reset(SandboxState &state) {
    state.ledger.clear();
    state.tokens.clear();
    state.faults.clear();
    state.log.clear();
    return {jsonResponse({{QStringLiteral("reset"), true}}), "ok reset"};
}

} // namespace

// An empty result means the target is not a control path, and the caller has to serve it some
// other way. Under the prefix there is always an answer, be it a 404.
std::optional<Handled> serveControl(const HttpRequest &request, SandboxState &state,
                                    std::int64_t nowMs) {
    // compare() also copes with a target shorter than the prefix: it compares what is there and
    // finds a difference.
    if (request.target.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // The rest must match a name exactly, so "/_sandbox/ledger/" ends in the 404. A known name
    // with the wrong method gets 405 instead.
    const std::string name = request.target.substr(prefix.size());
    const bool isGet = request.method == "GET";
    const bool isPost = request.method == "POST";
    if (name == "ledger")
        return isGet ? Handled{jsonResponse(ledgerView(state, nowMs)), "ok ledger"}
                     : controlError(405, QStringLiteral("use GET"));
    if (name == "requests")
        return isGet ? Handled{jsonResponse(requestsView(state)), "ok requests"}
                     : controlError(405, QStringLiteral("use GET"));
    if (name == "fault") {
        if (isPost)
            return addFault(request, state);
        return request.method == "DELETE" ? forgetFaults(state)
                                          : controlError(405, QStringLiteral("use POST or DELETE"));
    }
    if (name == "reset")
        return isPost ? reset(state) : controlError(405, QStringLiteral("use POST"));
    return controlError(404, QStringLiteral("no such sandbox endpoint"));
}

} // namespace sandbox
