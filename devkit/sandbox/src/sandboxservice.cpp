/*
 * Runs each request through control handling, routing, the fault plan and the simulated service,
 * and logs what came of it. handle passes serve to recorded, which holds the mutex while the work
 * touches the shared state. A delay fault returns a response with a callback instead of a finished
 * reply; that callback enters recorded again, so it must run after the first call has released the
 * mutex. The service must outlive such callbacks, since they hold a plain pointer to it.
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

SandboxService::SandboxService(ServiceSettings settings, Clock nowMs)
    : serviceSettings(std::move(settings))
    , nowMs(std::move(nowMs))
    , state(serviceSettings.confirmWindow) {}

HttpResponse SandboxService::handle(const HttpRequest &request) {
    return recorded(request, [this, &request](std::int64_t now) { return serve(request, now); });
}

HttpResponse SandboxService::recorded(const HttpRequest &request, const Work &work) {
    RequestRecord entry{request.method, request.target, {}};
    HttpResponse response;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The clock is read under the lock, so log order follows the order in which the times were
        // taken.
        Handled handled = work(nowMs());
        response = std::move(handled.response);
        entry.outcome = std::move(handled.outcome);
        state.log.add(entry);
    }
    // With the lock released, a slow observer does not hold up other requests, and one that calls
    // back into the service does not deadlock on the non-recursive mutex.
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
    // Control requests are answered first, so they skip routing and take no fault.
    if (auto control = serveControl(request, state, now))
        return std::move(*control);
    const RouteResult routed =
        resolveRoute(request.method, request.target, serviceSettings.basePath);
    // A result without a route has its refusal set, so the dereference holds.
    if (!routed.route)
        return {refusalResponse(*routed.refusal), refusalOutcome(*routed.refusal)};
    if (const auto fault = state.faults.take(routed.route->kind, FaultTime::Before)) {
        if (fault->fault == FaultKind::Delay)
            return delayedRequest(*fault, *routed.route, request);
        return faultBefore(*fault, state.ledger, serviceSettings.stringIds);
    }
    return act(*routed.route, request, now);
}

Handled SandboxService::act(const Route &route, const HttpRequest &request, std::int64_t now) {
    Handled handled = serveClickPass(route, request, serviceSettings, state, now);
    // Taken once the service has acted, so the fault changes the reply and not the state behind
    // it.
    if (const auto fault = state.faults.take(route.kind, FaultTime::After)) {
        handled.outcome += std::string(", then fault ") + faultName(fault->fault) + " after";
        if (fault->fault == FaultKind::Delay)
            delayReply(*fault, request, handled);
        else
            handled.response = faultAfter(*fault, handled.response);
    }
    return handled;
}

// Recorded twice: when the hold starts, and when the service acts at its end,
// whether or not the client is still there, as a service that got the request would.
Handled SandboxService::delayedRequest(const FaultOrder &order, const Route &route,
                                       const HttpRequest &request) {
    HttpResponse held;
    held.delay = order.delay;
    // The callback runs after this call returns, so route and request are captured by value;
    // references would dangle. The inner lambda may use references because recorded runs it before
    // returning.
    held.afterDelay = [this, route, request](bool clientLeft) {
        return recorded(request, [&](std::int64_t now) {
            Handled handled = act(route, request, now);
            handled.outcome = std::string("after fault delay before") +
                              (clientLeft ? ", the client gone: " : ": ") + handled.outcome;
            return handled;
        });
    };
    return {held, "fault delay before: held up to " + std::to_string(order.delay.count()) + " ms"};
}

// The service acted; its reply waits, and its going out is recorded too.
void SandboxService::delayReply(const FaultOrder &order, const HttpRequest &request,
                                Handled &handled) {
    // The finished reply moves into the callback, and a blank response with the delay takes its
    // place.
    HttpResponse reply = std::move(handled.response);
    handled.response = HttpResponse();
    handled.response.delay = order.delay;
    handled.response.afterDelay = [this, request, reply](bool clientLeft) {
        return recorded(request, [&](std::int64_t) {
            return Handled{reply, clientLeft ? "fault delay after: the client gone, no reply"
                                             : "fault delay after: reply sent"};
        });
    };
    handled.outcome += ": reply held up to " + std::to_string(order.delay.count()) + " ms";
}

} // namespace sandbox
