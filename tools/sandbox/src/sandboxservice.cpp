/*
 * Serves requests one at a time and logs their outcomes. Control requests are tried first, then
 * the route is resolved, and a planned fault may replace the handler or alter its reply. One mutex
 * covers the clock reading, the shared state and the log entry, so serve must run with it held.
 */
#include "sandboxservice.h"

#include "clickpassrequests.h"
#include "controlrequests.h"
#include "faultplan.h"
#include "faultreply.h"
#include "jsonreply.h"
#include "router.h"

#include <chrono>

namespace sandbox {

std::int64_t SandboxService::systemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The state reads the member because the parameter is already moved from, so serviceSettings must
// be declared before it.
SandboxService::SandboxService(ServiceSettings settings, Clock nowMs)
    : serviceSettings(std::move(settings))
    , nowMs(std::move(nowMs))
    , state(serviceSettings.confirmWindow) {}

HttpResponse SandboxService::handle(const HttpRequest &request) {
    RequestRecord entry{request.method, request.target, {}};
    HttpResponse response;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Handled handled = serve(request, nowMs());
        response = std::move(handled.response);
        entry.outcome = std::move(handled.outcome);
        state.log.add(entry);
    }
    // Runs unlocked, so an observer that calls back into the service does not block on the
    // non-recursive mutex.
    if (observer)
        observer(entry);
    return response;
}

void SandboxService::noteRejected(const std::string &method, const std::string &target,
                                  int status) {
    RequestRecord entry{method, target, "rejected by HTTP layer, status " + std::to_string(status)};
    {
        std::lock_guard<std::mutex> lock(mutex);
        state.log.add(entry);
    }
    if (observer)
        observer(entry);
}

Handled SandboxService::serve(const HttpRequest &request, std::int64_t now) {
    if (auto control = serveControl(request, state, now))
        return std::move(*control);
    const RouteResult routed =
        resolveRoute(request.method, request.target, serviceSettings.basePath);
    if (!routed.route)
        return {refusalResponse(*routed.refusal), refusalOutcome(*routed.refusal)};
    const RequestKind kind = routed.route->kind;
    // Returning here skips the handler, and no After fault is taken for this request.
    if (const auto fault = state.faults.take(kind, FaultTime::Before))
        return faultBefore(*fault, state.ledger, serviceSettings.stringIds);
    Handled handled = serveClickPass(*routed.route, request, serviceSettings, state, now);
    // The handler has already run, so its state changes stand whatever the fault does to the
    // reply.
    if (const auto fault = state.faults.take(kind, FaultTime::After)) {
        handled.response = faultAfter(*fault, handled.response);
        handled.outcome += std::string(", then fault ") + faultName(fault->fault) + " after";
    }
    return handled;
}

} // namespace sandbox
