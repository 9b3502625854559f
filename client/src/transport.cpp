/*
 * Carries one request to the service. sendRequest() builds the URL and headers, send() picks the
 * HTTP verb by method, and readRequestResult() turns the state of the client into the result.
 */
#include "clickpassinterface.h"

#include "authvalue.h"
#include "mockfactory.h"
#include "replyreading.h"
#include "requesturl.h"
#include "restclient.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>

namespace clickpass {

namespace {

void send(RestClient &client, Interface::Method method, const QUrl &url, const QJsonObject &body,
          const QHash<QString, QString> &headers) {
    switch (method) {
    case Interface::Payment:
    case Interface::Confirm:
    case Interface::OfdData:
        client.post(url, QJsonDocument(body), headers);
        break;
    case Interface::ConfirmationOn:
        client.put(url, QJsonDocument(body), headers);
        break;
    case Interface::Reversal:
    case Interface::ConfirmationOff:
        // The body is not passed on here, so what a reversal concerns must be in the URL.
        client.deleteResource(url, headers);
        break;
    case Interface::Token:
        // Goes out without the prepared headers, Auth included.
        client.get(url, QJsonDocument(), QHash<QString, QString>());
        break;
    }
}

} // namespace

Interface::RequestResult Interface::sendRequest(Method method, const QString &path,
                                                const QJsonObject &body) const {
    const QUrl requestUrl = joinRequestUrl(url, path);

    QHash<QString, QString> headers;
    headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    // Computed anew for each request, because the value depends on the current time.
    headers.insert(QStringLiteral("Auth"), getAuthHeader());

    const QSharedPointer<RestClient> client = MockFactory<RestClient>::creator();
    client->setTimeout(timeout);
    send(*client, method, requestUrl, body, headers);

    // The client is read right after send(), so the exchange must have ended by the time its call
    // returns.
    return readRequestResult(*client, logger);
}

QString Interface::getAuthHeader() const {
    // Whole seconds: 1700000000999 ms becomes 1700000000.
    return authValueAt(merchantUserId, secretKey,
                       static_cast<quint64>(QDateTime::currentMSecsSinceEpoch() / 1000));
}

} // namespace clickpass
