/*
 * Holds the table of known faults and a queue of orders waiting to be met by requests. Names and
 * limits are looked up in the one table, so parsing, logs and JSON agree on them. An order enters
 * at the back of the queue, is lowered by one with each take, and leaves when its count reaches 0
 * or the queue is cleared. There is no locking here, so calls on one plan must not overlap.
 */
#include "faultplan.h"

#include <utility>

namespace sandbox {

const std::vector<FaultDescription> &allFaults() {
    static const std::vector<FaultDescription> table = {
        {FaultKind::Hang, "hang", "holds the connection without a byte until the client leaves",
         true, std::nullopt},
        {FaultKind::Drop, "drop", "closes the connection without sending a byte", true,
         std::nullopt},
        {FaultKind::Garbage, "garbage", "HTTP 200 with a body that is not JSON", true,
         std::nullopt},
        {FaultKind::Empty, "empty", "HTTP 200 with an empty body", true, std::nullopt},
        {FaultKind::Http500, "http500", "HTTP 500 with a plain-text body", true, std::nullopt},
        {FaultKind::Refuse, "refuse", "a refusal, error_code -90 under HTTP 200 unless ordered",
         true, std::nullopt},
        {FaultKind::RepeatId, "repeat_id",
         "makes no payment and answers with the latest payment's id", false, RequestKind::Payment},
        {FaultKind::Delay, "delay",
         "holds the request before the service acts, or its reply after, for \"ms\" "
         "milliseconds or until the client leaves",
         true, std::nullopt},
    };
    return table;
}

const FaultDescription *findFault(const QString &name) {
    for (const auto &description : allFaults()) {
        if (name == QLatin1String(description.name))
            return &description;
    }
    return nullptr;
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

void FaultPlan::add(const FaultOrder &order) {
    orders.push_back(order);
}

// The oldest matching order wins. With "refuse" for any request, count 2, then "drop" for
// payments, count 1, three payments in a row get refuse, refuse, drop.
std::optional<FaultOrder> FaultPlan::take(RequestKind request, FaultTime when) {
    for (auto order = orders.begin(); order != orders.end(); ++order) {
        if (order->when != when || (order->request && *order->request != request))
            continue;
        // Copied before the count drops, as erase would destroy the original; the copy's count
        // still includes this use.
        const FaultOrder taken = *order;
        if (--order->count == 0)
            orders.erase(order);
        return taken;
    }
    return std::nullopt;
}

std::deque<FaultOrder> FaultPlan::clear() {
    return std::exchange(orders, {});
}

} // namespace sandbox
