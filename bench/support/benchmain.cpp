#include "log4qt/level.h"
#include "log4qt/logmanager.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The plugin runs inside a Qt application, as in the host. Its log lines are
// still made at the host's usual level, but go nowhere: where the host writes
// them is the host's cost, not ours.
int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    Log4Qt::LogManager::setThreshold(Log4Qt::Level(Log4Qt::Level::INFO_INT));
    Log4Qt::LogManager::setConsoleEnabled(false);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
