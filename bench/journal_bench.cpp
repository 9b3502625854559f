// What the payment journal adds to one payment with confirmation on: the
// client with its journal on the build tree's disk against the same client
// without one, both through the real REST client to one sandbox over
// loopback. Pairs alternate which side goes first, so drift in the machine's
// load falls on both alike.
#include "benchsettings.h"
#include "clickpassinterface.h"
#include "durations.h"
#include "tokenpayment.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The client as init would leave it for the sandbox's settings.
class SandboxClient : public clickpass::Interface {
public:
    explicit SandboxClient(const PluginSettings &settings) {
        url = QUrl(settings.url.value_or(QString()), QUrl::TolerantMode);
        secretKey = settings.secretKey.value_or(QString());
        merchantUserId = settings.merchantUserId.value_or(QString());
        serviceId = settings.serviceId.value_or(QString());
        confirmMode = ConfirmModeOn;
        timeout = 5;
    }
    using Interface::openJournal;
};

QString nextToken() {
    static quint64 issued = 0;
    return QStringLiteral("bench-journal-%1").arg(++issued);
}

bool pays(clickpass::Interface &client, bench::Durations &times) {
    const PaymentProcessingRequest request = tokenPayment(12345, nextToken(), QStringLiteral("K1"));
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = client.payment(request).success;
    times.add(bench::Clock::now() - start);
    return paid;
}

void PaymentWithJournalVersusWithout(benchmark::State &state) {
    e2e::SandboxProcess sandbox;
    if (!sandbox.start(bench::sandboxOptions())) {
        state.SkipWithError(sandbox.error().toUtf8().constData());
        return;
    }
    QTemporaryDir folder(QStringLiteral(CLICKPASS_BENCH_JOURNAL_PARENT "/journal-bench-XXXXXX"));
    SandboxClient journaled(sandbox.pluginSettings(true));
    SandboxClient bare(sandbox.pluginSettings(true));
    journaled.openJournal(folder.path());

    // The first payment of each also switches the confirmation mode.
    bench::Durations warmUp;
    if (!folder.isValid() || !pays(journaled, warmUp) || !pays(bare, warmUp)) {
        state.SkipWithError("the first payment failed");
        return;
    }

    bench::Durations withJournal;
    bench::Durations without;
    bool journaledFirst = true;
    for (auto _ : state) {
        const bool paid = journaledFirst ? pays(journaled, withJournal) && pays(bare, without)
                                         : pays(bare, without) && pays(journaled, withJournal);
        if (!paid) {
            state.SkipWithError("a payment failed");
            break;
        }
        journaledFirst = !journaledFirst;
    }
    const double journalMedian = withJournal.medianMicroseconds();
    const double bareMedian = without.medianMicroseconds();
    state.counters["journal_median_us"] = journalMedian;
    state.counters["no_journal_median_us"] = bareMedian;
    state.counters["ratio"] = bareMedian > 0.0 ? journalMedian / bareMedian : 0.0;
}

} // namespace

BENCHMARK(PaymentWithJournalVersusWithout)->UseRealTime()->Unit(benchmark::kMicrosecond);
