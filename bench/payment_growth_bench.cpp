// Whether a long-lived plugin slows down: the median time of a payment right
// after the first hundred payments and after many more, in one process, each
// the median of the next 200 payments. Bare libcurl payments made alongside
// in the same windows tell the machine's drift from the plugin's own growth.
// CLICKPASS_BENCH_GROWTH_PAYMENTS sets the later mark (default 10000).
#include "abstractpaymentprocessing.h"
#include "benchsettings.h"
#include "durations.h"
#include "paymentsetup.h"
#include "tokenpayment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

// The plugin's times in a window, and those of bare libcurl payments made
// between them: the machine's own drift shows in both, the plugin's growth
// only in the first.
struct Window {
    bench::Durations plugin;
    bench::Durations libcurl;
};

QString tokenFor(quint64 number) {
    return QStringLiteral("bench-growth-%1").arg(number);
}

bool pay(AbstractPaymentProcessing &processing, quint64 number, bench::Durations *times) {
    const PaymentProcessingRequest request =
        tokenPayment(12345, tokenFor(number), QStringLiteral("K1"));
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = processing.payment(request).isSuccess();
    if (times)
        times->add(bench::Clock::now() - start);
    return paid;
}

bool payBare(bench::CurlBaseline &curl, quint64 number, bench::Durations &times) {
    const QString token = QStringLiteral("bench-growth-bare-%1").arg(number);
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = curl.pay(token, 12345, QStringLiteral("K1"));
    times.add(bench::Clock::now() - start);
    return paid;
}

// Makes plugin payments up to `mark` unmeasured, then `size` measured ones.
bool payUpTo(AbstractPaymentProcessing &processing, bench::CurlBaseline &curl, quint64 &made,
             quint64 mark, quint64 size, Window &window) {
    for (; made < mark; ++made) {
        if (!pay(processing, made, nullptr))
            return false;
    }
    for (const quint64 end = made + size; made < end; ++made) {
        if (!pay(processing, made, &window.plugin) || !payBare(curl, made, window.libcurl))
            return false;
    }
    return true;
}

void PaymentGrowth(benchmark::State &state) {
    const quint64 lateMark = static_cast<quint64>(
        bench::positiveFromEnvironment("CLICKPASS_BENCH_GROWTH_PAYMENTS", 10000));
    const quint64 earlyMark = std::min<quint64>(100, std::max<quint64>(1, lateMark / 2));
    const quint64 size = std::min<quint64>(200, earlyMark * 2);

    const bench::PaymentSetup setup;
    if (!setup.isReady()) {
        state.SkipWithError(setup.error().toUtf8().constData());
        return;
    }
    AbstractPaymentProcessing &processing = setup.processing();
    bench::CurlBaseline &curl = setup.curl();

    Window early;
    Window late;
    for (auto _ : state) {
        quint64 made = 0;
        if (!payUpTo(processing, curl, made, earlyMark, size, early) ||
            !payUpTo(processing, curl, made, lateMark, size, late)) {
            state.SkipWithError("a payment failed");
            break;
        }
    }
    const double earlyPlugin = early.plugin.medianMicroseconds();
    const double latePlugin = late.plugin.medianMicroseconds();
    const double earlyBare = early.libcurl.medianMicroseconds();
    const double lateBare = late.libcurl.medianMicroseconds();
    state.counters["after_" + std::to_string(earlyMark) + "_us"] = earlyPlugin;
    state.counters["after_" + std::to_string(lateMark) + "_us"] = latePlugin;
    state.counters["libcurl_early_us"] = earlyBare;
    state.counters["libcurl_late_us"] = lateBare;
    const bool measured = earlyPlugin > 0.0 && earlyBare > 0.0 && lateBare > 0.0;
    state.counters["growth"] = measured ? latePlugin / earlyPlugin : 0.0;
    state.counters["growth_vs_libcurl"] =
        measured ? (latePlugin / lateBare) / (earlyPlugin / earlyBare) : 0.0;
}

} // namespace

BENCHMARK(PaymentGrowth)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
