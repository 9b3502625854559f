#pragma once

#include "faultorder.h"

#include <deque>
#include <optional>
#include <vector>

namespace sandbox {

struct FaultDescription {
    FaultKind fault;
    const char *name;
    const char *effect;
    bool allowedAfter;
    // The one request it may be ordered for; nothing when it fits every request.
    std::optional<RequestKind> onlyRequest;
};

const std::vector<FaultDescription> &allFaults();
const FaultDescription *findFault(const QString &name);
const char *faultName(FaultKind fault);
const char *faultTimeName(FaultTime when);

// Orders of faults, used up one request at a time in the order they were given.
class FaultPlan {
public:
    void add(const FaultOrder &order);
    // Takes one fault for this request at this moment, if any is due.
    std::optional<FaultOrder> take(RequestKind request, FaultTime when);
    // Forgets every order; gives back those not used up, with the count each had left.
    std::deque<FaultOrder> clear();

private:
    std::deque<FaultOrder> orders;
};

} // namespace sandbox
