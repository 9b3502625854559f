/*
 * Serves the sandbox's own endpoints, through which a client inspects the service's state, plans
 * faults or starts afresh. serveControl recognises the path prefix, picks the endpoint by name and
 * checks the verb before a helper does the work. Each helper returns a Handled, which pairs the
 * HTTP response with a short outcome text. All of them work on the one SandboxState passed in.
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
        // The id goes out as a string, so a reader that keeps JSON numbers as doubles loses no
        // digits. A payment without a qr gets an explicit null, so every entry has the same
        // members.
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

// Nothing is added to the plan until both the body and the order have been accepted, so a 400
// answer leaves the plan as it was.
Handled addFault(const HttpRequest &request, SandboxState &state) {
    const auto body = parseObjectBody(request.body);
    if (!body)
        return controlError(400, QStringLiteral("body must be a JSON object"));
    QString error;
    const auto order = parseFaultOrder(*body, error);
    if (!order)
        return controlError(400, error);
    state.faults.add(*order);
    const QString kindName =
        order->request ? QLatin1String(requestKindName(*order->request)) : QLatin1String("any");
    const QString fault = QLatin1String(faultName(order->fault));
    const QString when = QLatin1String(faultTimeName(order->when));
    // Echoes the order with its defaults filled in: a drop for payment with no count or time is
    // answered with count 1 and when "before", and its outcome reads "ok fault drop before payment
    // x1".
    QJsonObject taken{{QStringLiteral("request"), kindName},
                      {QStringLiteral("fault"), fault},
                      {QStringLiteral("count"), order->count},
                      {QStringLiteral("when"), when}};
    // Zero means that the order named no status, so the member is left out.
    if (order->status != 0)
        taken.insert(QStringLiteral("status"), order->status);
    return {jsonResponse(taken), "ok fault " + fault.toStdString() + " " + when.toStdString() +
                                     " " + kindName.toStdString() + " x" +
                                     std::to_string(order->count)};
}

// The confirmation mode is kept in the ledger, so it is reset along with the payments.
Handled reset(SandboxState &state) {
    state.ledger.clear();
    state.tokens.clear();
    state.faults.clear();
    state.log.clear();
    return {jsonResponse({{QStringLiteral("reset"), true}}), "ok reset"};
}

} // namespace

// Returns nothing when the path is outside the prefix, which tells the caller that the request is
// not a control request. Inside the prefix there is always an answer: 405 for a known name with
// the wrong verb, 404 for an unknown name.
std::optional<Handled> serveControl(const HttpRequest &request, SandboxState &state,
                                    std::int64_t nowMs) {
    // A target shorter than the prefix compares as different, so the substr below always starts
    // within the string.
    if (request.target.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string name = request.target.substr(prefix.size());
    const bool isGet = request.method == "GET";
    const bool isPost = request.method == "POST";
    // Names are compared whole, so a query string or a trailing slash after the name ends in the
    // 404.
    if (name == "ledger")
        return isGet ? Handled{jsonResponse(ledgerView(state, nowMs)), "ok ledger"}
                     : controlError(405, QStringLiteral("use GET"));
    if (name == "requests")
        return isGet ? Handled{jsonResponse(requestsView(state)), "ok requests"}
                     : controlError(405, QStringLiteral("use GET"));
    if (name == "fault")
        return isPost ? addFault(request, state) : controlError(405, QStringLiteral("use POST"));
    if (name == "reset")
        return isPost ? reset(state) : controlError(405, QStringLiteral("use POST"));
    return controlError(404, QStringLiteral("no such sandbox endpoint"));
}

} // namespace sandbox
