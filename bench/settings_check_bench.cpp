// pos-host config on large settings files: the check must stay linear in the
// file's keys, whatever shape they come in. The file is at most 1 MiB (the
// store's bound), so the largest shapes here are the worst a till can meet.
#include "settingscheck.h"
#include "settingsreport.h"
#include "tillroot.h"

#include <benchmark/benchmark.h>

namespace {

// One key in each of that many sections, none of them [Main].
QByteArray oneKeySections(int count) {
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += "[s" + QByteArray::number(i) + "]\nk=\n";
    return content;
}

// That many keys in [Main] that the plugin does not know.
QByteArray unknownKeysInMain(int count) {
    QByteArray content = "[Main]\n";
    for (int i = 0; i < count; ++i)
        content += "k" + QByteArray::number(i) + "=\n";
    return content;
}

// Read, checked and written out as text, as pos-host config does.
void checkFile(benchmark::State &state, QByteArray (*makeContent)(int)) {
    TillRoot root;
    if (!root.isValid() || !root.writeSettingsText(makeContent(static_cast<int>(state.range(0))))) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    for (auto _ : state) {
        const poshost::SettingsCheck check =
            poshost::checkSettings(poshost::readSettingsFile(root.path()));
        benchmark::DoNotOptimize(poshost::settingsText(check));
    }
    state.SetComplexityN(state.range(0));
}

void BM_ConfigOneKeySections(benchmark::State &state) {
    checkFile(state, oneKeySections);
}

void BM_ConfigUnknownKeysInMain(benchmark::State &state) {
    checkFile(state, unknownKeysInMain);
}

} // namespace

BENCHMARK(BM_ConfigOneKeySections)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ConfigUnknownKeysInMain)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
