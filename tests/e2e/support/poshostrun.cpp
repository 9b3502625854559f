/*
 * Runs pos-host once as a child process, hands it its whole input, waits for the exit and collects
 * both output streams. Output printed before a crash or timeout is still returned, so finished
 * must be checked before the output is taken as complete.
 */
#include "poshostrun.h"

#include "executables.h"
#include "poshostsession.h"

#include <QProcess>

namespace e2e {

namespace {

constexpr int startTimeoutMs = 60000;
constexpr int runTimeoutMs = 120000;

} // namespace

std::optional<QJsonObject> PosHostRun::json() const {
    return parseObject(standardOutput);
}

QList<QByteArray> PosHostRun::lines() const {
    QList<QByteArray> all = standardOutput.split('\n');
    // "a\nb\n" splits into "a", "b" and an empty piece after the last line end. Only that piece is
    // dropped; blank lines in between stay.
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    return environment;
}

PosHostRun runPosHost(const QStringList &arguments, const QByteArray &standardInput) {
    PosHostRun run;
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    process.start(posHostExecutable(), arguments);
    if (!process.waitForStarted(startTimeoutMs))
        return run;
    process.write(standardInput);
    // The channel closes once the pending input is written; a command that reads to the end of its
    // input would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(runTimeoutMs)) {
        process.kill();
        // Waits for the killed process to go, so that the reads below also get its last output.
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.finished = true;
        run.exitCode = process.exitCode();
    }
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

PosHostRun runPosHostWithPlugin(const QString &root, const QStringList &arguments) {
    return runPosHost(QStringList{"--plugin", pluginLibrary(), "--root", root} << arguments);
}

} // namespace e2e
