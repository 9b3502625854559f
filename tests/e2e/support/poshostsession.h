#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace e2e {

constexpr int defaultReplyTimeoutMs = 30000;

// One `pos-host session`: one plugin instance, JSON Lines in and out.
// Standard error goes to a file, readable at any time.
class PosHostSession {
public:
    PosHostSession() = default;
    ~PosHostSession();
    PosHostSession(const PosHostSession &) = delete;
    PosHostSession &operator=(const PosHostSession &) = delete;

    // Global options (--log-level and the like) go in extraArguments.
    bool start(const QString &root, const QStringList &extraArguments = {},
               const QString &plugin = QString());
    QString error() const { return problem; }
    qint64 pid() const;

    // Sends one line and waits (bounded) for its reply line.
    std::optional<QJsonObject> send(const QJsonObject &line, int timeoutMs = defaultReplyTimeoutMs);
    std::optional<QJsonObject> sendRaw(const QByteArray &line,
                                       int timeoutMs = defaultReplyTimeoutMs);

    // Streaming: write lines ahead and read the replies as they come.
    bool writeLine(const QByteArray &line);
    std::optional<QByteArray> readReplyLine(int timeoutMs = defaultReplyTimeoutMs);

    // Closes standard input and waits for the exit; its code, or nothing on a
    // crash or timeout (then the process is killed).
    std::optional<int> finish(int timeoutMs = 60000);
    // Kills it with SIGKILL, as a power cut would; gives back the reply lines
    // it had printed that were not read yet.
    QByteArrayList kill();

    QByteArray standardError() const;

private:
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QProcess> process;
    QString problem;
};

// JSON builders for the session lines.
QJsonObject payLine(qint32 sum, const QString &token, const QString &cashbox);
QJsonObject cancelLine(const QString &rrn, std::optional<qint32> sum = std::nullopt);
QJsonObject ofdMessageLine(const QString &rrn, const QString &qr);

// A token never used before, as a customer's phone would show it.
QString freshToken();

std::optional<QJsonObject> parseObject(const QByteArray &line);

} // namespace e2e
