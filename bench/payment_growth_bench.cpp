// Whether a long-lived plugin slows down: the median time of a payment right
// after the first hundred payments and after many more, in one process, each
// the median of the next 200 payments.
// CLICKPASS_BENCH_GROWTH_PAYMENTS sets the later mark (default 10000).
#include "abstractpaymentprocessing.h"
#include "benchsettings.h"
#include "durations.h"
#include "loadedplugin.h"
#include "sandboxprocess.h"
#include "tillroot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

bool pay(AbstractPaymentProcessing &processing, quint64 number, bench::Durations *times) {
    PaymentProcessingRequest request;
    request.type = PaymentProcessingRequest::Payment;
    request.sum = 12345;
    request.scanData = QStringLiteral("bench-growth-%1").arg(number);
    request.cashboxCode = QStringLiteral("K1");
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = processing.payment(request).isSuccess();
    if (times)
        times->add(bench::Clock::now() - start);
    return paid;
}

// Makes payments up to `mark` unmeasured, then `window` measured ones.
bool payUpTo(AbstractPaymentProcessing &processing, quint64 &made, quint64 mark, quint64 window,
             bench::Durations &times) {
    for (; made < mark; ++made) {
        if (!pay(processing, made, nullptr))
            return false;
    }
    for (const quint64 end = made + window; made < end; ++made) {
        if (!pay(processing, made, &times))
            return false;
    }
    return true;
}

void PaymentGrowth(benchmark::State &state) {
    const quint64 lateMark = static_cast<quint64>(
        bench::positiveFromEnvironment("CLICKPASS_BENCH_GROWTH_PAYMENTS", 10000));
    const quint64 earlyMark = std::min<quint64>(100, std::max<quint64>(1, lateMark / 2));
    const quint64 window = std::min<quint64>(200, earlyMark * 2);

    const bench::ServiceCredentials credentials;
    bench::SandboxProcess sandbox(credentials);
    if (!sandbox.isReady()) {
        state.SkipWithError(sandbox.error().toUtf8().constData());
        return;
    }
    bench::TillRoot till(sandbox.url(), credentials);
    bench::LoadedPlugin plugin;
    if (!till.isReady() || !plugin.processing()) {
        state.SkipWithError(till.isReady() ? plugin.error().toUtf8().constData()
                                           : "cannot write the settings");
        return;
    }

    bench::Durations early;
    bench::Durations late;
    for (auto _ : state) {
        quint64 made = 0;
        if (!payUpTo(*plugin.processing(), made, earlyMark, window, early) ||
            !payUpTo(*plugin.processing(), made, lateMark, window, late)) {
            state.SkipWithError("a payment failed");
            break;
        }
    }
    const double earlyMedian = early.medianMicroseconds();
    const double lateMedian = late.medianMicroseconds();
    state.counters["after_" + std::to_string(earlyMark) + "_us"] = earlyMedian;
    state.counters["after_" + std::to_string(lateMark) + "_us"] = lateMedian;
    state.counters["growth"] = earlyMedian > 0.0 ? lateMedian / earlyMedian : 0.0;
}

} // namespace

BENCHMARK(PaymentGrowth)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
