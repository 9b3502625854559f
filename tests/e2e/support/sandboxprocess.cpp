/*
 * Runs a sandbox server as a child process in a temporary directory and talks to it over HTTP. A
 * start writes the key file, launches the program with its output sent to files, and polls the
 * output file until the line with the address appears. The URL and port taken from that line feed
 * the settings builders and the HTTP calls, so a start must succeed before those are of use.
 * Ledger and request reads share one path that records why a read failed, and the payment lookups
 * are built on the ledger.
 */
#include "sandboxprocess.h"

#include "executables.h"
#include "filemode.h"

#include <QFile>
#include <QRegularExpression>

namespace e2e {

namespace {

// Bounds two waits in start(), the launch and then the wait for the address line, so a start that
// fails late can take about twice this long.
constexpr int startTimeoutMs = 60000;
constexpr int pollMs = 20;

// A file that cannot be opened reads as empty. The polling in start() relies on this: output that
// is not there yet simply does not match.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The body runs before the members are destroyed, so the child is stopped before its temporary
// directory is removed.
SandboxProcess::~SandboxProcess() {
    stop();
}

QString SandboxProcess::outputPath(const char *name) const {
    return workDir ? workDir->filePath(QString::fromLatin1(name)) : QString();
}

// Stops a running sandbox first, because replacing workDir deletes the previous directory and the
// output files in it. The options are kept for the settings built later.
bool SandboxProcess::start(const SandboxOptions &options) {
    stop();
    started = options;
    problem.clear();
    workDir = std::make_unique<QTemporaryDir>();
    if (!workDir->isValid()) {
        problem = "cannot make a temporary directory";
        return false;
    }
    const QString keyFile = outputPath("secret.key");
    if (!writeFileWithMode(keyFile, options.secretKey, 0600)) {
        problem = "cannot write the key file";
        return false;
    }

    // Port 0 lets the system pick a free port, so sandboxes can run side by side; the real number
    // is known only from the printed line.
    QStringList arguments{
        "--listen",     "127.0.0.1:0",     "--secret-key-file",  keyFile,
        "--service-id", options.serviceId, "--merchant-user-id", options.merchantUserId};
    if (options.stringIds)
        arguments << "--string-ids";
    arguments << options.extraArguments;

    process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(outputPath("stdout"));
    process->setStandardErrorFile(outputPath("stderr"));
    process->start(sandboxExecutable(), arguments);
    if (!process->waitForStarted(startTimeoutMs)) {
        problem = "cannot start " + sandboxExecutable() + ": " + process->errorString();
        process.reset();
        return false;
    }

    static const QRegularExpression listening(
        QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+)/\\S*)\\n"));
    // Up to 60000 / 20 = 3000 rounds. waitForFinished() below serves as both the pause between
    // reads and the check for an early exit.
    for (int waited = 0; waited < startTimeoutMs; waited += pollMs) {
        const auto match = listening.match(QString::fromUtf8(standardOutput()));
        if (match.hasMatch()) {
            serviceUrl = match.captured(1);
            boundPort = static_cast<quint16>(match.captured(2).toUInt());
            return true;
        }
        if (process->waitForFinished(pollMs)) {
            problem = "the sandbox stopped before listening: " + QString::fromUtf8(standardError());
            process.reset();
            return false;
        }
    }
    problem = "the sandbox printed no \"listening on\" line in time";
    stop();
    return false;
}

// Asks the process to end, waits up to 5 seconds, then kills it. workDir is left in place, so the
// output can still be read after a stop. Calling it with no process does nothing.
void SandboxProcess::stop() {
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
    boundPort = 0;
}

bool SandboxProcess::isRunning() const {
    return process && process->state() == QProcess::Running;
}

QString SandboxProcess::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(boundPort);
}

PluginSettings SandboxProcess::pluginSettings(bool confirmMode) const {
    PluginSettings settings;
    settings.url = serviceUrl;
    settings.secretKey = QString::fromUtf8(started.secretKey);
    settings.merchantUserId = started.merchantUserId;
    settings.serviceId = started.serviceId;
    settings.confirmMode = confirmMode;
    settings.timeout = 5;
    return settings;
}

// Goes through pluginSettings() so that both forms carry the same values. A field left unset
// becomes an empty string, confirmation counts as on, and the timeout keeps the client's own
// default.
clickpass::Interface::Settings SandboxProcess::clientSettings(bool confirmMode) const {
    const PluginSettings plugin = pluginSettings(confirmMode);
    clickpass::Interface::Settings settings;
    settings.url = QUrl(plugin.url.value_or(QString()), QUrl::TolerantMode);
    settings.secretKey = plugin.secretKey.value_or(QString());
    settings.merchantUserId = plugin.merchantUserId.value_or(QString());
    settings.serviceId = plugin.serviceId.value_or(QString());
    settings.confirmMode = plugin.confirmMode.value_or(true) ? clickpass::Interface::ConfirmModeOn
                                                             : clickpass::Interface::ConfirmModeOff;
    settings.timeout = plugin.timeout.value_or(settings.timeout);
    return settings;
}

// Needs both status 200 and a JSON object. A success clears the text of an earlier failure, so
// readFailure() speaks of the latest read; a transport failure is reported in preference to the
// status and size.
std::optional<QJsonObject> SandboxProcess::readObject(const QString &path) const {
    const HttpReply reply = httpGet(boundPort, path);
    const auto json = reply.json();
    if (reply.status == 200 && json) {
        lastReadFailure.clear();
        return json;
    }
    lastReadFailure = !reply.failure.isEmpty()
                          ? reply.failure
                          : QStringLiteral("GET %1 could not be read: status %2, %3 bytes")
                                .arg(path)
                                .arg(reply.status)
                                .arg(reply.body.size());
    return std::nullopt;
}

std::optional<QJsonObject> SandboxProcess::ledger() const {
    return readObject("/_sandbox/ledger");
}

std::optional<QJsonObject> SandboxProcess::requests() const {
    return readObject("/_sandbox/requests");
}

std::optional<QJsonArray> SandboxProcess::payments() const {
    const auto current = ledger();
    if (!current)
        return std::nullopt;
    if (!current->value("payments").isArray()) {
        // The ledger read has just succeeded and cleared the failure text, so this case must set
        // its own.
        lastReadFailure = QStringLiteral("the ledger holds no \"payments\" array");
        return std::nullopt;
    }
    return current->value("payments").toArray();
}

// Fetches the ledger anew on each call, so a caller can poll for a change of state. When the id is
// not there the failure text stays empty, which tells that case from a failed read.
std::optional<QJsonObject> SandboxProcess::payment(const QString &id) const {
    const auto all = payments();
    if (!all)
        return std::nullopt;
    for (const QJsonValue &entry : *all) {
        if (entry.toObject().value("id").toString() == id)
            return entry.toObject();
    }
    return std::nullopt;
}

bool SandboxProcess::fault(const QString &request, const QString &fault, int count,
                           const QString &when) const {
    // The parameter named fault hides the method, hence this->.
    return this->fault(
        QJsonObject{{"request", request}, {"fault", fault}, {"count", count}, {"when", when}});
}

bool SandboxProcess::fault(const QJsonObject &order) const {
    return httpPost(boundPort, "/_sandbox/fault", order).status == 200;
}

bool SandboxProcess::reset() const {
    return httpPost(boundPort, "/_sandbox/reset", QJsonObject()).status == 200;
}

std::optional<QJsonArray> SandboxProcess::forgetFaults() const {
    const HttpReply reply = httpDelete(boundPort, "/_sandbox/fault");
    const auto json = reply.json();
    if (reply.status != 200 || !json)
        return std::nullopt;
    // A reply without an "unused" array gives an empty array, not nothing.
    return json->value("unused").toArray();
}

QByteArray SandboxProcess::standardOutput() const {
    return readAll(outputPath("stdout"));
}

QByteArray SandboxProcess::standardError() const {
    return readAll(outputPath("stderr"));
}

} // namespace e2e
