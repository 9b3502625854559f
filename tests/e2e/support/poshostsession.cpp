/*
 * Keeps one pos-host process alive and talks to it in lines: writeLine() sends one,
 * readReplyLine() waits for one, and sendRaw() does both. Replies are paired with requests by
 * order alone, so replies to lines written ahead must be read before the next send(), which would
 * otherwise return an older one. finish() and kill() drop the process, but its standard error
 * stays readable until the next start().
 */
#include "poshostsession.h"

#include "executables.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace e2e {

PosHostSession::~PosHostSession() {
    kill();
}

bool PosHostSession::start(const QString &root, const QStringList &extraArguments,
                           const QString &plugin) {
    // The old process must go before workDir is replaced, since that deletes the directory holding
    // its standard error.
    kill();
    problem.clear();
    workDir = std::make_unique<QTemporaryDir>();
    if (!workDir->isValid()) {
        problem = "cannot make a temporary directory";
        return false;
    }
    const QString library = plugin.isEmpty() ? pluginLibrary() : plugin;
    process = std::make_unique<QProcess>();
    process->setStandardErrorFile(workDir->filePath("stderr"));
    // Global options go before the command word, so "session" is added last.
    process->start(posHostExecutable(),
                   QStringList{"--plugin", library, "--root", root} << extraArguments << "session");
    if (!process->waitForStarted(60000)) {
        problem = "cannot start pos-host: " + process->errorString();
        process.reset();
        return false;
    }
    return true;
}

qint64 PosHostSession::pid() const {
    return process ? process->processId() : 0;
}

std::optional<QJsonObject> PosHostSession::send(const QJsonObject &line, int timeoutMs) {
    return sendRaw(QJsonDocument(line).toJson(QJsonDocument::Compact), timeoutMs);
}

// Nothing can mean a failed write, no reply in time, or a reply that is not a JSON object. A reply
// that comes after the timeout is read by the next call.
std::optional<QJsonObject> PosHostSession::sendRaw(const QByteArray &line, int timeoutMs) {
    if (!writeLine(line))
        return std::nullopt;
    const auto reply = readReplyLine(timeoutMs);
    return reply ? parseObject(*reply) : std::nullopt;
}

bool PosHostSession::writeLine(const QByteArray &line) {
    if (!process || process->state() != QProcess::Running)
        return false;
    // The line end closes the request, so the line itself must hold none; compact JSON escapes
    // those inside strings.
    const QByteArray data = line + '\n';
    if (process->write(data) != data.size())
        return false;
    // write() only fills QProcess's buffer. No event loop is needed here because waiting pushes
    // the bytes out to the child.
    while (process->bytesToWrite() > 0) {
        if (!process->waitForBytesWritten(60000))
            return false;
    }
    return true;
}

std::optional<QByteArray> PosHostSession::readReplyLine(int timeoutMs) {
    if (!process)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    // Checking for a line first means replies already buffered are returned even after the process
    // has exited. The timeout covers the whole wait, not each piece: of 30000 ms, 12000 spent
    // leave 18000 for the next round.
    while (!process->canReadLine()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || process->state() != QProcess::Running)
            return std::nullopt;
        process->waitForReadyRead(static_cast<int>(left));
    }
    return process->readLine().trimmed();
}

// Replies not read before this call are lost with the process; read them first if they matter.
std::optional<int> PosHostSession::finish(int timeoutMs) {
    if (!process)
        return std::nullopt;
    process->closeWriteChannel();
    if (!process->waitForFinished(timeoutMs) || process->exitStatus() != QProcess::NormalExit) {
        kill();
        return std::nullopt;
    }
    // The code must be taken before reset() destroys the QProcess.
    const int code = process->exitCode();
    process.reset();
    return code;
}

QByteArrayList PosHostSession::kill() {
    if (!process)
        return {};
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        // Waiting reaps the process and lets QProcess take in what was still in the pipe.
        process->waitForFinished(5000);
    }
    // Text after the last line end is included too, so the last entry may be a reply cut short by
    // the kill.
    QByteArrayList unread;
    for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            unread << line.trimmed();
    }
    process.reset();
    return unread;
}

QByteArray PosHostSession::standardError() const {
    if (!workDir)
        return QByteArray();
    QFile file(workDir->filePath("stderr"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject payLine(qint32 sum, const QString &token, const QString &cashbox) {
    return {{"op", "pay"}, {"sum", sum}, {"token", token}, {"cashbox", cashbox}};
}

// Without a sum the key is left out altogether, rather than sent as null or 0.
QJsonObject cancelLine(const QString &rrn, std::optional<qint32> sum) {
    QJsonObject line{{"op", "cancel"}, {"rrn", rrn}};
    if (sum)
        line.insert("sum", *sum);
    return line;
}

QJsonObject ofdMessageLine(const QString &rrn, const QString &qr) {
    const QJsonObject payload{{"rrn", rrn}, {"fiscalData", QJsonObject{{"qr", qr}}}};
    return {{"op", "message"},
            {"message", QJsonObject{{"messagetype", "sendofddata"}, {"payload", payload}}}};
}

// Two 64-bit random numbers as 32 hex digits. Padding keeps the length fixed: a half of 0xab
// becomes fourteen zeros and "ab".
QString freshToken() {
    const quint64 high = QRandomGenerator::global()->generate64();
    const quint64 low = QRandomGenerator::global()->generate64();
    return QString::number(high, 16).rightJustified(16, '0') +
           QString::number(low, 16).rightJustified(16, '0');
}

std::optional<QJsonObject> parseObject(const QByteArray &line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace e2e
