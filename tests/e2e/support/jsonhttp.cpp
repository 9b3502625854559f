#include "jsonhttp.h"

#include <QJsonDocument>

#include <httplib.h>

namespace e2e {

namespace {

// A large ledger on an emulated or busy machine takes many seconds to come;
// the limits only keep a test from hanging on a sandbox that went away.
httplib::Client loopbackClient(quint16 port) {
    httplib::Client client("127.0.0.1", port);
    // Each pair is seconds, then microseconds.
    client.set_connection_timeout(30, 0);
    client.set_read_timeout(300, 0);
    client.set_write_timeout(60, 0);
    return client;
}

// Any response counts as a reply, whatever its status: a 404 gives status 404 and an empty
// failure. A refused connection leaves status 0 and puts the request's name and the library's
// error into failure.
HttpReply toReply(const httplib::Result &result, const QString &what) {
    HttpReply reply;
    if (result) {
        reply.status = result->status;
        reply.body = QByteArray::fromStdString(result->body);
    } else {
        reply.failure = QStringLiteral("%1 could not be read: %2")
                            .arg(what, QString::fromStdString(httplib::to_string(result.error())));
    }
    return reply;
}

} // namespace

// Looks at the body alone, so an error reply carrying a JSON object parses too; callers check
// status themselves. An empty body or a top-level array gives nothing.
std::optional<QJsonObject> HttpReply::json() const {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

HttpReply httpGet(quint16 port, const QString &path) {
    httplib::Client client = loopbackClient(port);
    return toReply(client.Get(path.toStdString().c_str()), "GET " + path);
}

HttpReply httpPost(quint16 port, const QString &path, const QJsonObject &body) {
    httplib::Client client = loopbackClient(port);
    const std::string text = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    return toReply(client.Post(path.toStdString().c_str(), text, "application/json"),
                   "POST " + path);
}

HttpReply httpDelete(quint16 port, const QString &path) {
    httplib::Client client = loopbackClient(port);
    return toReply(client.Delete(path.toStdString().c_str()), "DELETE " + path);
}

} // namespace e2e
