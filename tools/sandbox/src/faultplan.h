#pragma once

#include "httpmessage.h"
#include "requestkind.h"

#include <QJsonObject>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace sandbox {

enum class FaultKind { Hang, Drop, Garbage, Empty, Http500, Refuse };

// Before: the request is not carried out. After: it is, and its reply is replaced.
enum class FaultTime { Before, After };

struct FaultOrder {
    // Nothing means any service request.
    std::optional<RequestKind> request;
    FaultKind fault = FaultKind::Drop;
    int count = 1;
    FaultTime when = FaultTime::Before;
    // For "refuse": the HTTP status of the refusal; 0 keeps the service's 200.
    int status = 0;
};

struct FaultDescription {
    FaultKind fault;
    const char *name;
    const char *effect;
    bool allowedAfter;
};

const std::vector<FaultDescription> &allFaults();
const char *faultName(FaultKind fault);
const char *faultTimeName(FaultTime when);

// Reads {"request":…,"fault":…,"count":N,"when":…,"status":S}; count defaults to 1, when to
// "before"; status is for "refuse" only.
std::optional<FaultOrder> parseFaultOrder(const QJsonObject &object, QString &error);

// The reply that stands for a fault.
HttpResponse faultResponse(const FaultOrder &order);

// Orders of faults, used up one request at a time in the order they were given.
class FaultPlan {
public:
    void add(const FaultOrder &order);
    // Takes one fault for this request at this moment, if any is due.
    std::optional<FaultOrder> take(RequestKind request, FaultTime when);
    void clear() { orders.clear(); }

private:
    std::deque<FaultOrder> orders;
};

} // namespace sandbox
