/*
 * Runs the pos-host binary as a child process and gathers its exit code and both output streams.
 * The input is written whole before the wait for the end. A child that does not start or finish in
 * time is a test failure, yet the caller still gets a HostRun.
 */
#include "poshostrun.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

QJsonObject HostRun::json() const {
    // Text that is not a JSON object gives an empty object, not an error.
    return QJsonDocument::fromJson(out).object();
}

QList<QByteArray> HostRun::lines() const {
    // The final line break leaves an empty last part: "a\nb\n" splits into three parts, and
    // dropping the last gives two lines. Empty output gives no lines.
    QList<QByteArray> all = out.split('\n');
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

HostRun runPosHost(const QStringList &arguments, const QByteArray &input,
                   const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(POSHOST_BINARY, arguments);
    HostRun run;
    if (!process.waitForStarted(5000)) {
        ADD_FAILURE() << "pos-host did not start";
        return run;
    }
    process.write(input);
    // Closing the channel signals end of input, so a child that reads until then can finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(2000);
        ADD_FAILURE() << "pos-host did not finish";
    }
    // A child that crashed or was killed has no exit code of its own and gets -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QStringList withFake(QStringList arguments) {
    return QStringList{"--plugin", POSHOST_FAKE_PLUGIN} + arguments;
}
