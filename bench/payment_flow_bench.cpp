// A payment over loopback against a real clickpass-sandbox: the plugin's
// payment (payment and confirmation, the mode already switched) through the
// real REST client, paired in the same run with the same two exchanges made
// with bare libcurl, in alternating pairs.
#include "abstractpaymentprocessing.h"
#include "alternatingpairs.h"
#include "durations.h"
#include "paymentsetup.h"
#include "tokenpayment.h"

#include <benchmark/benchmark.h>

namespace {

// Both sides draw from this one counter, which lives as long as the process, so no token comes up
// twice however often the benchmark function is run.
QString nextToken() {
    static quint64 issued = 0;
    return QStringLiteral("bench-flow-%1").arg(++issued);
}

PaymentProcessingRequest paymentRequest() {
    PaymentProcessingRequest request = tokenPayment(12345, nextToken(), QStringLiteral("K1"));
    request.valutCode = 860;
    return request;
}

// The request and its token are made before the clock starts, so only the payment call is timed. A
// failed payment's time is recorded too, but the false returned ends the run.
bool pluginPays(AbstractPaymentProcessing &processing, bench::Durations &times) {
    const PaymentProcessingRequest request = paymentRequest();
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = processing.payment(request).isSuccess();
    times.add(bench::Clock::now() - start);
    return paid;
}

bool libcurlPays(bench::CurlBaseline &curl, bench::Durations &times) {
    const QString token = nextToken();
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = curl.pay(token, 12345, QStringLiteral("K1"));
    times.add(bench::Clock::now() - start);
    return paid;
}

void PaymentFlowPluginVersusLibcurl(benchmark::State &state) {
    const bench::PaymentSetup setup;
    if (!setup.isReady()) {
        state.SkipWithError(setup.error().toUtf8().constData());
        return;
    }
    // Both references come from setup, which therefore has to stay in scope until the last payment
    // is made.
    AbstractPaymentProcessing &processing = setup.processing();
    bench::CurlBaseline &curl = setup.curl();

    bench::Durations warmUp;
    bench::Durations ours;
    bench::Durations bare;
    // The warm-up switches confirmation on through each side, so neither carries that cost in its
    // measured times; what it adds to warmUp is never reported. On false the state already holds
    // the error, and no counters are set.
    if (!bench::runAlternatingPairs(
            state, [&] { return pluginPays(processing, warmUp) && curl.switchConfirmationOn(); },
            [&] { return pluginPays(processing, ours); }, [&] { return libcurlPays(curl, bare); }))
        return;
    const double oursMedian = ours.medianMicroseconds();
    const double bareMedian = bare.medianMicroseconds();
    state.counters["plugin_median_us"] = oursMedian;
    state.counters["libcurl_median_us"] = bareMedian;
    // Above 1 the plugin is slower: medians of 3000 and 2000 us give 1.5.
    state.counters["ratio"] = bench::ratio(oursMedian, bareMedian);
}

} // namespace

// Real time counts the waiting on the sandbox, which this process's CPU time would leave out.
BENCHMARK(PaymentFlowPluginVersusLibcurl)->UseRealTime()->Unit(benchmark::kMicrosecond);
