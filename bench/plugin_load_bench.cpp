// From nothing to the first answer, as the host meets the plugin: load the
// library, take the instance (which reads the settings), cast it and ask for
// the scan dialog's texts.
#include "abstractpaymentprocessing.h"
#include "benchsettings.h"
#include "executables.h"
#include "loadedplugin.h"
#include "tillconfig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The settings the payment benchmarks give the plugin, but nothing is sent, so
// the service address only has to be well formed.
PluginSettings settingsWithoutService() {
    const e2e::SandboxOptions credentials = bench::sandboxOptions();
    PluginSettings settings;
    settings.url = QStringLiteral("http://127.0.0.1:9/v2/merchant/");
    settings.secretKey = QString::fromUtf8(credentials.secretKey);
    settings.merchantUserId = credentials.merchantUserId;
    settings.serviceId = credentials.serviceId;
    settings.confirmMode = true;
    settings.timeout = 5;
    return settings;
}

void LoadToFirstAnswer(benchmark::State &state) {
    const bench::TillConfig till(settingsWithoutService());
    if (!till.isReady()) {
        state.SkipWithError("cannot write the settings");
        return;
    }
    const QString library = e2e::pluginLibrary();
    for (auto _ : state) {
        auto plugin = std::make_unique<poshost::LoadedPlugin>(library);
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
