/*
 * Turns a fault order into the HTTP reply that the client sees. Both entry points build on the
 * same switch over the fault kind and differ in where a payment id comes from: before the service
 * acts it is the one stored in the order, and afterwards it is read out of the service's reply.
 * The ledger is only read, so no payment is made here.
 */
#include "faultreply.h"

#include "faultplan.h"
#include "jsonbody.h"
#include "jsonreply.h"
#include "paymentreply.h"

namespace sandbox {

namespace {

// Undefined is also what QJsonObject::value gives for a missing member, so "no id wanted" and "no
// id found" take the same path.
const QJsonValue noPaymentId(QJsonValue::Undefined);

// A refusal carries a payment id only when one is given.
HttpResponse faultResponse(const FaultOrder &order, const QJsonValue &paymentId) {
    HttpResponse response;
    switch (order.fault) {
    case FaultKind::Hang:
        return HttpResponse::hung();
    case FaultKind::Drop:
        return HttpResponse::dropped();
    case FaultKind::Garbage:
        response.body = "<html><body>502 gateway trouble</body></html>";
        break;
    case FaultKind::Empty:
    // The service holds a delayed request itself: no reply of its own.
    case FaultKind::Delay:
        break;
    case FaultKind::Http500:
        response.status = 500;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "internal server error\n";
        break;
    case FaultKind::Refuse:
    case FaultKind::RepeatId: {
        const PlannedRefusal refusal = order.refusal.value_or(defaultRefusal());
        QJsonObject body{{QStringLiteral("error_code"), refusal.code},
                         {QStringLiteral("error_note"), refusal.note}};
        if (!paymentId.isUndefined())
            body.insert(QStringLiteral("payment_id"), paymentId);
        return jsonResponse(body, refusal.status);
    }
    }
    return response;
}

Handled repeatedId(const FaultOrder &order, const Ledger &ledger, bool stringIds) {
    const std::string outcome = "fault repeat_id before: id " + std::to_string(order.repeatedId) +
                                " of an earlier payment, no payment made";
    if (order.refusal)
        return {faultResponse(order, paymentIdValue(order.repeatedId, stringIds)),
                outcome + ", answered as a refusal"};
    Payment replayed;
    replayed.id = order.repeatedId;
    replayed.state = ledger.confirmationMode() ? PaymentState::Pending : PaymentState::Confirmed;
    return {jsonResponse(newPaymentReply(replayed, stringIds)), outcome};
}

} // namespace

Handled faultBefore(const FaultOrder &order, const Ledger &ledger, bool stringIds) {
    if (order.fault == FaultKind::RepeatId)
        return repeatedId(order, ledger, stringIds);
    return {faultResponse(order, noPaymentId),
            std::string("fault ") + faultName(order.fault) + " before"};
}

HttpResponse faultAfter(const FaultOrder &order, const HttpResponse &serviceReply) {
    // withId is set by parsing for "refuse" alone, so other faults skip the reading of the
    // service's reply.
    if (!order.withId)
        return faultResponse(order, noPaymentId);
    // The service's own refusals carry no id, and then neither does this one.
    const auto body = parseObjectBody(serviceReply.body);
    return faultResponse(order, body ? body->value(QStringLiteral("payment_id")) : noPaymentId);
}

} // namespace sandbox
