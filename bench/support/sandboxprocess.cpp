/*
 * Runs the sandbox executable as a child process and finds out where it listens. The start writes
 * the key file, launches the child with its output sent to files in the temporary directory, then
 * polls the stdout file for the address. A step that fails leaves its reason in problem. The
 * destructor stops the child.
 */
#include "sandboxprocess.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace bench {

namespace {

constexpr int startTimeoutMs = 10000;
constexpr int pollMs = 10;

QString sandboxExecutable() {
    const QString configured = qEnvironmentVariable("CLICKPASS_BENCH_SANDBOX");
    return configured.isEmpty() ? QStringLiteral(CLICKPASS_SANDBOX_EXECUTABLE) : configured;
}

} // namespace

SandboxProcess::SandboxProcess(const ServiceCredentials &credentials) {
    if (!start(credentials))
        serviceUrl.clear();
}

SandboxProcess::~SandboxProcess() {
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks the child to exit first and kills it only after 5 seconds without an end.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool SandboxProcess::start(const ServiceCredentials &credentials) {
    if (!workDir.isValid()) {
        problem = QStringLiteral("cannot make a temporary directory");
        return false;
    }
    // The key goes in a private file, never on the command line.
    const QString keyFile = workDir.filePath(QStringLiteral("secret.key"));
    QFile key(keyFile);
    // Permissions are narrowed to the owner while the file is still empty, before the key goes in.
    if (!key.open(QIODevice::WriteOnly) ||
        !key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        key.write(credentials.secretKey) != credentials.secretKey.size()) {
        problem = QStringLiteral("cannot write the key file");
        return false;
    }
    key.close();

    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(workDir.filePath(QStringLiteral("stdout")));
    process.setStandardErrorFile(workDir.filePath(QStringLiteral("stderr")));
    // Port 0 lets the system pick a free port, so the real address is known only from the child's
    // output.
    process.start(sandboxExecutable(),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                   QStringLiteral("--secret-key-file"), keyFile, QStringLiteral("--service-id"),
                   credentials.serviceId, QStringLiteral("--merchant-user-id"),
                   credentials.merchantUserId});
    if (!process.waitForStarted(startTimeoutMs)) {
        problem =
            QStringLiteral("cannot start %1: %2").arg(sandboxExecutable(), process.errorString());
        return false;
    }
    return awaitListeningLine();
}

bool SandboxProcess::awaitListeningLine() {
    // The closing newline is part of the pattern so that a half-written line, say one cut after
    // "/v2/mer", does not match and is read again on the next pass.
    static const QRegularExpression listening(
        QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+/\\S*)\\n"));
    QFile output(workDir.filePath(QStringLiteral("stdout")));
    // Counts only the sleeps: 10000 / 10 gives up to 1000 passes, about 10 seconds, on top of the
    // wait for the process to start.
    for (int waited = 0; waited < startTimeoutMs; waited += pollMs) {
        if (output.open(QIODevice::ReadOnly)) {
            // The file is reopened on each pass, so this is always its first line; the address has
            // to be there.
            const auto match = listening.match(QString::fromUtf8(output.readLine()));
            output.close();
            if (match.hasMatch()) {
                serviceUrl = match.captured(1);
                return true;
            }
        }
        if (process.state() == QProcess::NotRunning) {
            problem = QStringLiteral("the sandbox stopped before it listened");
            return false;
        }
        QThread::msleep(pollMs);
    }
    problem = QStringLiteral("the sandbox did not report its address in time");
    return false;
}

} // namespace bench
