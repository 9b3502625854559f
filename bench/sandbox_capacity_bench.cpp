// Requests that one sandbox answers per second against many clients at once,
// each a till without keep-alive: a token request, then a signed payment with
// that token. The event loop and the former thread-pool server (32 workers,
// each holding a connection for its life) run in the same process, turn
// about, each on a service of its own, so their ratio comes from one run.
#include "httpserver.h"
#include "loadclients.h"
#include "sandboxservice.h"
#include "threadpoolserver.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

namespace {

// Each client is two descriptors here, its own and the server's.
void openDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

struct Tally {
    bench::LoadOutcome sum;

    void add(const bench::LoadOutcome &batch) {
        sum.answered += batch.answered;
        sum.unanswered += batch.unanswered;
        sum.paid += batch.paid;
        sum.seconds += batch.seconds;
    }
    double answeredPerSecond() const { return sum.seconds > 0 ? sum.answered / sum.seconds : 0; }
    double lostShare() const {
        const double all = static_cast<double>(sum.answered + sum.unanswered);
        return all > 0 ? sum.unanswered / all : 0;
    }
};

void SandboxEventLoopVersusThreadPool(benchmark::State &state) {
    openDescriptorLimit();
    const int clients = static_cast<int>(state.range(0));
    // About 4,000 requests a batch whatever the number of clients.
    const int rounds = std::max(2, 2000 / clients);

    sandbox::SandboxService loopService{sandbox::ServiceSettings()};
    sandbox::HttpServer eventLoop([&loopService](const sandbox::HttpRequest &request) {
        return loopService.handle(request);
    });
    sandbox::SandboxService poolService{sandbox::ServiceSettings()};
    bench::ThreadPoolServer threadPool([&poolService](const sandbox::HttpRequest &request) {
        return poolService.handle(request);
    });
    std::string error;
    if (!eventLoop.listen("127.0.0.1", 0, error) || !threadPool.listen(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eventLoop.start();
    threadPool.start();
    bench::LoadTarget loopTarget;
    loopTarget.port = eventLoop.boundPort();
    bench::LoadTarget poolTarget;
    poolTarget.port = threadPool.boundPort();

    Tally loop;
    Tally pool;
    bool loopFirst = true;
    for (auto _ : state) {
        if (loopFirst) {
            loop.add(bench::runLoadClients(loopTarget, clients, rounds));
            pool.add(bench::runLoadClients(poolTarget, clients, rounds));
        } else {
            pool.add(bench::runLoadClients(poolTarget, clients, rounds));
            loop.add(bench::runLoadClients(loopTarget, clients, rounds));
        }
        loopFirst = !loopFirst;
    }
    eventLoop.stop();
    threadPool.stop();
    if (loop.sum.paid == 0) {
        state.SkipWithError("the event loop made no payment");
        return;
    }
    state.counters["event_loop_rps"] = loop.answeredPerSecond();
    state.counters["thread_pool_rps"] = pool.answeredPerSecond();
    state.counters["ratio"] =
        pool.answeredPerSecond() > 0 ? loop.answeredPerSecond() / pool.answeredPerSecond() : 0;
    state.counters["event_loop_lost"] = loop.lostShare();
    state.counters["thread_pool_lost"] = pool.lostShare();
}

} // namespace

BENCHMARK(SandboxEventLoopVersusThreadPool)
    ->ArgName("clients")
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
