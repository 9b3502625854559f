/*
 * Plans the failures the sandbox is told to produce and builds the replies that stand for them.
 * parseFaultOrder validates a JSON order against the fault table, FaultPlan queues it, take() uses
 * it up one request at a time, and faultResponse turns a taken order into an HTTP response. The
 * table also supplies the names for the help text and the control replies.
 */
#include "faultplan.h"

#include "jsonbody.h"
#include "jsonreply.h"
#include "refusal.h"

namespace sandbox {

namespace {

// The largest number of requests one order may cover; it fits an int, which makes the narrowing in
// parseFaultOrder lossless.
constexpr int maxCount = 1000000;
constexpr int lowestRefusalStatus = 200;
constexpr int highestRefusalStatus = 599;

} // namespace

const std::vector<FaultDescription> &allFaults() {
    // The error text in parseFaultOrder spells these names out again, so a new fault has to be
    // added there as well as here and in faultResponse().
    static const std::vector<FaultDescription> table = {
        {FaultKind::Hang, "hang", "holds the connection without a byte until the client leaves",
         true},
        {FaultKind::Drop, "drop", "closes the connection without sending a byte", true},
        {FaultKind::Garbage, "garbage", "HTTP 200 with a body that is not JSON", true},
        {FaultKind::Empty, "empty", "HTTP 200 with an empty body", true},
        {FaultKind::Http500, "http500", "HTTP 500 with a plain-text body", true},
        {FaultKind::Refuse, "refuse",
         "a refusal with error_code -90, under HTTP 200 or the order's \"status\"", false},
    };
    return table;
}

const char *faultName(FaultKind fault) {
    for (const auto &description : allFaults()) {
        if (description.fault == fault)
            return description.name;
    }
    return "unknown";
}

const char *faultTimeName(FaultTime when) {
    return when == FaultTime::Before ? "before" : "after";
}

// On failure returns nothing and sets error; on success error is left alone. Members that are
// present but malformed are refused and do not fall back to their defaults.
std::optional<FaultOrder> parseFaultOrder(const QJsonObject &object, QString &error) {
    FaultOrder order;
    const auto request = stringMember(object, QStringLiteral("request"));
    if (!request) {
        error = QStringLiteral("\"request\" must be a string");
        return std::nullopt;
    }
    // "any" leaves order.request empty, which take() reads as matching every request kind.
    if (*request != QLatin1String("any")) {
        order.request = requestKindFromName(*request);
        if (!order.request) {
            error = QStringLiteral("unknown request: ") + *request;
            return std::nullopt;
        }
    }
    const auto fault = stringMember(object, QStringLiteral("fault"));
    const FaultDescription *described = nullptr;
    for (const auto &description : allFaults()) {
        // A missing or non-string fault matches no entry and so ends in the same error as an
        // unknown name. The pointer stays valid because the table is static.
        if (fault && *fault == QLatin1String(description.name))
            described = &description;
    }
    if (described == nullptr) {
        error =
            QStringLiteral("\"fault\" must be one of hang, drop, garbage, empty, http500, refuse");
        return std::nullopt;
    }
    order.fault = described->fault;
    if (object.contains(QStringLiteral("count"))) {
        const auto count = integerMember(object, QStringLiteral("count"));
        // The range is checked on the wider value before the cast to int, so an oversized count is
        // refused and not cut down.
        if (!count || *count < 1 || *count > maxCount) {
            error = QStringLiteral("\"count\" must be a whole number from 1 to %1").arg(maxCount);
            return std::nullopt;
        }
        order.count = static_cast<int>(*count);
    }
    if (object.contains(QStringLiteral("when"))) {
        const auto when = stringMember(object, QStringLiteral("when"));
        if (when && *when == QLatin1String("before")) {
            order.when = FaultTime::Before;
        } else if (when && *when == QLatin1String("after")) {
            order.when = FaultTime::After;
        } else {
            error = QStringLiteral("\"when\" must be \"before\" or \"after\"");
            return std::nullopt;
        }
    }
    if (object.contains(QStringLiteral("status"))) {
        const auto status = integerMember(object, QStringLiteral("status"));
        // This needs the fault to be known already, and it comes before the range check: "drop"
        // with status 503 is refused although 503 is in range.
        if (order.fault != FaultKind::Refuse) {
            error = QStringLiteral("\"status\" is for \"refuse\" only");
            return std::nullopt;
        }
        if (!status || *status < lowestRefusalStatus || *status > highestRefusalStatus) {
            error = QStringLiteral("\"status\" must be a whole number from %1 to %2")
                        .arg(lowestRefusalStatus)
                        .arg(highestRefusalStatus);
            return std::nullopt;
        }
        order.status = static_cast<int>(*status);
    }
    // Has to wait until both the fault and the time are read. Dereferencing fault is valid here
    // because a table entry was found only if it held a value.
    if (order.when == FaultTime::After && !described->allowedAfter) {
        error = QStringLiteral("\"%1\" cannot come after the service acted").arg(*fault);
        return std::nullopt;
    }
    return order;
}

HttpResponse faultResponse(const FaultOrder &order) {
    // Garbage and Empty keep the default status of a fresh response, as the fault is in the body
    // alone.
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
        break;
    case FaultKind::Http500:
        response.status = 500;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "internal server error\n";
        break;
    case FaultKind::Refuse:
        response = refusalResponse(Refusal::PlannedRefusal);
        // Overrides the refusal's own status only when the order gave one; the body stays the
        // same.
        if (order.status != 0)
            response.status = order.status;
        break;
    }
    return response;
}

void FaultPlan::add(const FaultOrder &order) {
    orders.push_back(order);
}

// The oldest order that fits both the moment and the request wins. With "any" x2 queued ahead of
// "payment" x1, all for the same moment, two payment requests use up the first order and the third
// takes the second.
std::optional<FaultOrder> FaultPlan::take(RequestKind request, FaultTime when) {
    for (auto order = orders.begin(); order != orders.end(); ++order) {
        if (order->when != when || (order->request && *order->request != request))
            continue;
        // Copied before the count drops and before erase() can destroy the element, so the caller
        // sees the count as it stood before this use.
        const FaultOrder taken = *order;
        // Expects a count of at least 1, which parseFaultOrder ensures, so it reaches exactly 0 on
        // the last use. Erasing invalidates the iterator, which is why the function returns
        // straight afterwards.
        if (--order->count == 0)
            orders.erase(order);
        return taken;
    }
    return std::nullopt;
}

} // namespace sandbox
