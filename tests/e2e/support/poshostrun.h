#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

namespace e2e {

// The outcome of one pos-host command run to its end.
struct PosHostRun {
    bool finished = false; // false: it did not start, crashed or ran past the timeout
    int exitCode = -1;     // -1 unless it finished
    QByteArray standardOutput;
    QByteArray standardError;

    // The whole standard output as one JSON object; nothing when it is not one.
    std::optional<QJsonObject> json() const;
    // The lines of standard output, without their line ends.
    QList<QByteArray> lines() const;
};

// The tests' environment without any display, so that no window ever opens.
QProcessEnvironment environmentWithoutDisplay();

// Runs pos-host with exactly these arguments (no --plugin or --root added),
// in the environment without a display.
PosHostRun runPosHost(const QStringList &arguments, const QByteArray &standardInput = QByteArray());

// The same with --plugin (the built plugin) and --root ROOT put first.
PosHostRun runPosHostWithPlugin(const QString &root, const QStringList &arguments);

} // namespace e2e
