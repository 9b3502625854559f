// From nothing to the first answer, as the host meets the plugin: load the
// library, take the instance (which reads the settings), cast it and ask for
// the scan dialog's texts.
#include "abstractpaymentprocessing.h"
#include "loadedplugin.h"
#include "tillroot.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void LoadToFirstAnswer(benchmark::State &state) {
    // Nothing is sent, so the service address only has to be well formed.
    bench::TillRoot till(QStringLiteral("http://127.0.0.1:9/v2/merchant/"),
                         bench::ServiceCredentials());
    if (!till.isReady()) {
        state.SkipWithError("cannot write the settings");
        return;
    }
    for (auto _ : state) {
        auto plugin = std::make_unique<bench::LoadedPlugin>();
        if (!plugin->processing()) {
            state.SkipWithError(plugin->error().toUtf8().constData());
            break;
        }
        const auto texts = plugin->processing()->getMessageInfo();
        if (texts.isEmpty()) {
            state.SkipWithError("the plugin gave no dialog texts");
            break;
        }
        state.PauseTiming();
        plugin.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(LoadToFirstAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond);
