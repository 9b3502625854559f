#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace e2e {

// The outcome of one pos-host command run to its end.
struct PosHostRun {
    bool finished = false; // false: it crashed or ran past the timeout
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    // The first line of standard output as a JSON object.
    std::optional<QJsonObject> json() const;
};

// Runs pos-host with exactly these arguments (no --plugin or --root added).
PosHostRun runPosHost(const QStringList &arguments, int timeoutMs = 30000,
                      const QByteArray &standardInput = QByteArray());

// The same with --plugin (the built plugin) and --root ROOT put first.
PosHostRun runPosHostWithPlugin(const QString &root, const QStringList &arguments,
                                int timeoutMs = 30000);

} // namespace e2e
