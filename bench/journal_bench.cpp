// What the payment journal adds to one payment with confirmation on: the
// client with its journal on the build tree's disk against the same client
// without one, both through the real REST client to one sandbox over
// loopback, each request held 20 ms first as a till's link to the service
// would. Run with an empty id list and with the full one (4096 ids, a till
// of 1,000 payments a day after four days), in alternating pairs. The device
// bytes are those /proc/self/io counts for this process during the journaled
// payments. A third side makes the bare client's payment pay three plain
// synced appends where the journal makes its steps (before the payment, before
// the confirmation, after its reply): the least that three durable steps can
// cost on this disk, so the journal's own share shows apart from the disk's.
#include "alternatingpairs.h"
#include "benchsettings.h"
#include "clickpassinterface.h"
#include "durations.h"
#include "tokenpayment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr auto injectedRoundTrip = std::chrono::milliseconds(20);
constexpr int fullIdList = 4096;

// The client with each request held as a till's link to the service would.
class SandboxClient : public clickpass::Interface {
public:
    explicit SandboxClient(const Settings &settings)
        : Interface(settings) {}
    using Interface::openJournal;

    RequestResult sendRequest(Method method, const QString &path,
                              const QJsonObject &body) const override {
        std::this_thread::sleep_for(injectedRoundTrip);
        return Interface::sendRequest(method, path, body);
    }
};

// The bare client with one synced append of a line of a journal step's size
// wherever the journal makes a step of a confirmed payment.
class SyncedAppendsClient : public SandboxClient {
public:
    SyncedAppendsClient(const Settings &settings, const QString &file)
        : SandboxClient(settings)
        , fd(::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                    0600)) {}
    ~SyncedAppendsClient() override {
        if (fd >= 0)
            ::close(fd);
    }
    SyncedAppendsClient(const SyncedAppendsClient &) = delete;
    SyncedAppendsClient &operator=(const SyncedAppendsClient &) = delete;

    bool isReady() const { return fd >= 0; }
    bool hasFailed() const { return failed; }

    RequestResult sendRequest(Method method, const QString &path,
                              const QJsonObject &body) const override {
        if (method == Payment || method == Confirm)
            appendSynced();
        const RequestResult result = SandboxClient::sendRequest(method, path, body);
        if (method == Confirm)
            appendSynced();
        return result;
    }

private:
    void appendSynced() const {
        static const QByteArray line =
            "step {\"cashbox\":\"K1\",\"n\":1,\"sum\":12345,\"time\":\"2027-01-02T00:00:00Z\"}\n";
        if (::write(fd, line.constData(), size_t(line.size())) != line.size() ||
            ::fdatasync(fd) != 0)
            failed = true;
    }

    int fd;
    mutable bool failed = false;
};

QString nextToken() {
    static quint64 issued = 0;
    return QStringLiteral("bench-journal-%1").arg(++issued);
}

// Bytes this process has had written to a storage device so far.
qint64 deviceBytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    }
    return 0;
}

bool pays(clickpass::Interface &client, bench::Durations &times) {
    const PaymentProcessingRequest request = tokenPayment(12345, nextToken(), QStringLiteral("K1"));
    const bench::Clock::time_point start = bench::Clock::now();
    const bool paid = client.payment(request).success;
    times.add(bench::Clock::now() - start);
    return paid;
}

// A journal that already holds `count` ids, far from any the sandbox gives.
bool writeIdList(const QString &folder, int count, const QString &serviceId) {
    QJsonArray ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(Q_INT64_C(9000000000000000000) + i));
    const QByteArray text = "clickpass-journal 2\nids " +
                            QJsonDocument(QJsonObject{{QStringLiteral("service"), serviceId},
                                                      {QStringLiteral("ids"), ids}})
                                .toJson(QJsonDocument::Compact) +
                            '\n';
    QFile file(folder + QStringLiteral("/journal"));
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(text) == text.size();
}

void PaymentWithJournalVersusWithout(benchmark::State &state) {
    e2e::SandboxProcess sandbox;
    if (!sandbox.start(bench::sandboxOptions())) {
        state.SkipWithError(sandbox.error().toUtf8().constData());
        return;
    }
    QTemporaryDir folder(QStringLiteral(CLICKPASS_BENCH_JOURNAL_PARENT "/journal-bench-XXXXXX"));
    QTemporaryDir appendsFolder(
        QStringLiteral(CLICKPASS_BENCH_JOURNAL_PARENT "/journal-bench-XXXXXX"));
    const clickpass::Interface::Settings settings = sandbox.clientSettings(true);
    SandboxClient journaled(settings);
    SandboxClient bare(settings);
    SyncedAppendsClient appending(settings, appendsFolder.path() + QStringLiteral("/steps"));
    if (!folder.isValid() || !appendsFolder.isValid() || !appending.isReady() ||
        (state.range(0) > 0 &&
         !writeIdList(folder.path(), int(state.range(0)), settings.serviceId))) {
        state.SkipWithError("the journal folder could not be prepared");
        return;
    }
    journaled.openJournal(folder.path());

    bench::Durations warmUp;
    bench::Durations withJournal;
    bench::Durations without;
    bench::Durations syncedAppends;
    qint64 journalBytes = 0;
    int journaledPayments = 0;
    const auto payJournaled = [&] {
        const qint64 before = deviceBytesWritten();
        const bool paid = pays(journaled, withJournal);
        journalBytes += deviceBytesWritten() - before;
        ++journaledPayments;
        return paid;
    };
    const auto payAppending = [&] {
        return pays(appending, syncedAppends) && !appending.hasFailed();
    };
    if (!bench::runAlternatingRounds(
            state,
            [&] {
                return pays(journaled, warmUp) && pays(bare, warmUp) && pays(appending, warmUp);
            },
            {payJournaled, [&] { return pays(bare, without); }, payAppending}))
        return;
    const double p50 = withJournal.medianMicroseconds();
    const double bareP50 = without.medianMicroseconds();
    const double p99 = withJournal.quantileMicroseconds(0.99);
    const double bareP99 = without.quantileMicroseconds(0.99);
    state.counters["journal_p50_us"] = p50;
    state.counters["no_journal_p50_us"] = bareP50;
    state.counters["ratio_p50"] = bench::ratio(p50, bareP50);
    state.counters["journal_p99_us"] = p99;
    state.counters["no_journal_p99_us"] = bareP99;
    state.counters["ratio_p99"] = bench::ratio(p99, bareP99);
    const double appendsP50 = syncedAppends.medianMicroseconds();
    state.counters["synced_appends_p50_us"] = appendsP50;
    state.counters["synced_appends_ratio_p50"] = bench::ratio(appendsP50, bareP50);
    state.counters["journal_over_synced_appends_p50"] = bench::ratio(p50, appendsP50);
    state.counters["device_bytes_per_payment"] =
        journaledPayments > 0 ? double(journalBytes) / journaledPayments : 0.0;
}

} // namespace

BENCHMARK(PaymentWithJournalVersusWithout)
    ->ArgName("ids")
    ->Arg(0)
    ->Arg(fullIdList)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
