#pragma once

#include "faultorder.h"
#include "httpmessage.h"
#include "requestlog.h"
#include "router.h"
#include "sandboxstate.h"
#include "servicesettings.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace sandbox {

// The simulated service: routes each request, applies the fault plan around it
// and records it. Safe to call from many connection threads at once.
class SandboxService {
public:
    using Clock = std::function<std::int64_t()>;
    using Observer = std::function<void(const RequestRecord &)>;

    // Milliseconds since the epoch, from the system clock.
    static std::int64_t systemNowMs();

    explicit SandboxService(ServiceSettings settings, Clock nowMs = systemNowMs);

    HttpResponse handle(const HttpRequest &request);
    // Records a request that the HTTP layer refused before it got here.
    void noteRejected(const std::string &method, const std::string &target, int status);
    // Told about every recorded request, outside the lock.
    void setObserver(Observer observer) { this->observer = std::move(observer); }

    const ServiceSettings &settings() const { return serviceSettings; }

private:
    using Work = std::function<Handled(std::int64_t nowMs)>;

    // Does the work under the lock and records the request with its outcome.
    HttpResponse recorded(const HttpRequest &request, const Work &work);
    Handled serve(const HttpRequest &request, std::int64_t nowMs);
    // The service's part, once any delay before it is over.
    Handled act(const Route &route, const HttpRequest &request, std::int64_t nowMs);
    Handled delayedRequest(const FaultOrder &order, const Route &route, const HttpRequest &request);
    void delayReply(const FaultOrder &order, const HttpRequest &request, Handled &handled);

    const ServiceSettings serviceSettings;
    const Clock nowMs;
    Observer observer;
    std::mutex mutex;
    SandboxState state;
};

} // namespace sandbox
