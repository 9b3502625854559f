#pragma once

#include "jsonhttp.h"
#include "tillroot.h"

#include "clickpassinterface.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace e2e {

struct SandboxOptions {
    QByteArray secretKey = "e2e-secret-key";
    QString serviceId = "77";
    QString merchantUserId = "1001";
    bool stringIds = false;
    QStringList extraArguments; // further clickpass-sandbox options, as they stand
};

// A clickpass-sandbox of its own on 127.0.0.1, a free port. Its output goes
// to files, so a long run never blocks on a full pipe.
class SandboxProcess {
public:
    SandboxProcess() = default;
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess &) = delete;
    SandboxProcess &operator=(const SandboxProcess &) = delete;

    // Starts it and waits (bounded) for its "listening on" line. The key is
    // handed over in a mode-0600 file, never on the command line.
    bool start(const SandboxOptions &options = {});
    void stop();
    bool isRunning() const;

    QString error() const { return problem; }
    const SandboxOptions &options() const { return started; }

    QString url() const { return serviceUrl; } // http://127.0.0.1:PORT/v2/merchant/
    QString baseUrl() const;                   // http://127.0.0.1:PORT
    quint16 port() const { return boundPort; }

    // Settings that point the plugin at this sandbox with its credentials.
    PluginSettings pluginSettings(bool confirmMode) const;
    // The same, as init would read them, for a client made in the process.
    clickpass::Interface::Settings clientSettings(bool confirmMode) const;

    // GET /_sandbox/ledger and /_sandbox/requests; nothing when there is no
    // answer, and readFailure() says why.
    std::optional<QJsonObject> ledger() const;
    std::optional<QJsonObject> requests() const;
    // The ledger's "payments"; nothing when the ledger could not be read,
    // which is never the same as a ledger without payments.
    std::optional<QJsonArray> payments() const;
    // The payment of that id; nothing when there is none or, as readFailure()
    // then says, when the ledger could not be read.
    std::optional<QJsonObject> payment(const QString &id) const;
    QString readFailure() const { return lastReadFailure; }

    // POST /_sandbox/fault and /_sandbox/reset; true when the sandbox took it.
    bool fault(const QString &request, const QString &fault, int count = 1,
               const QString &when = QStringLiteral("before")) const;
    bool fault(const QJsonObject &order) const;
    bool reset() const;
    // DELETE /_sandbox/fault: forgets the fault orders; those not used up, or
    // nothing when there is no answer.
    std::optional<QJsonArray> forgetFaults() const;

    // What it printed: the "listening on" line, then one line per request.
    QByteArray standardOutput() const;
    QByteArray standardError() const;

private:
    QString outputPath(const char *name) const;
    std::optional<QJsonObject> readObject(const QString &path) const;

    SandboxOptions started;
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QProcess> process;
    QString serviceUrl;
    quint16 boundPort = 0;
    QString problem;
    mutable QString lastReadFailure;
};

} // namespace e2e
