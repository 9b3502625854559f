#include "poshostrun.h"

#include "executables.h"
#include "poshostsession.h"

#include <QProcess>

namespace e2e {

std::optional<QJsonObject> PosHostRun::json() const {
    return parseObject(standardOutput.split('\n').value(0));
}

PosHostRun runPosHost(const QStringList &arguments, int timeoutMs,
                      const QByteArray &standardInput) {
    PosHostRun run;
    QProcess process;
    process.start(posHostExecutable(), arguments);
    if (!process.waitForStarted(10000))
        return run;
    process.write(standardInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        run.finished = process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
    }
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

PosHostRun runPosHostWithPlugin(const QString &root, const QStringList &arguments, int timeoutMs) {
    return runPosHost(QStringList{"--plugin", pluginLibrary(), "--root", root} << arguments,
                      timeoutMs);
}

} // namespace e2e
