/*
 * Turns each verb call into one blocking pass through perform(), which checks the address, then
 * the headers, and only then runs the exchange. The outcome lands in four fields that the getters
 * read, so they describe the last call only. Each call overwrites all four, whether or not
 * anything was sent.
 */
#include "restclient.h"

#include "curlexchange.h"
#include "exchangefailure.h"
#include "requestcheck.h"
#include "sendableurl.h"
#include "timeoutmilliseconds.h"

namespace {

constexpr int defaultTimeoutSeconds = 10;

} // namespace

RestClient::RestClient(QObject *parent)
    : QObject(parent) {}

RestClient::~RestClient() = default;

void RestClient::setTimeout(int seconds) {
    timeoutSeconds = seconds > 0 ? seconds : defaultTimeoutSeconds;
}

void RestClient::post(const QUrl &url, const QJsonDocument &body,
                      const QHash<QString, QString> &headers) {
    // The request carries only a pointer to these bytes, so they must outlive perform(). A
    // non-null pointer means a body even when it is empty, unlike the nullptr of GET and DELETE.
    const QByteArray payload = body.toJson(QJsonDocument::Compact);
    perform("POST", url, &payload, headers);
}

void RestClient::put(const QUrl &url, const QJsonDocument &body,
                     const QHash<QString, QString> &headers) {
    const QByteArray payload = body.toJson(QJsonDocument::Compact);
    perform("PUT", url, &payload, headers);
}

void RestClient::deleteResource(const QUrl &url, const QHash<QString, QString> &headers) {
    perform("DELETE", url, nullptr, headers);
}

void RestClient::get(const QUrl &url, const QJsonDocument &body,
                     const QHash<QString, QString> &headers) {
    Q_UNUSED(body);
    perform("GET", url, nullptr, headers);
}

int RestClient::getErrorStatus() const {
    return errorStatus;
}

tr::Tr RestClient::getErrorText() const {
    return errorText;
}

QJsonDocument RestClient::getReply() const {
    // Parsed anew on each call, so a caller that needs several fields does better to keep the
    // document.
    return QJsonDocument::fromJson(replyBody);
}

int RestClient::getHttpStatus() const {
    return httpStatus;
}

void RestClient::perform(const QByteArray &verb, const QUrl &url, const QByteArray *body,
                         const QHash<QString, QString> &headers) {
    network::ExchangeResult result;
    if (!sendableurl::isSendable(url)) {
        result.failure = network::Failure::InvalidUrl;
    } else if (!network::areSendableHeaders(headers)) {
        result.failure = network::Failure::InvalidHeader;
    } else {
        network::ExchangeRequest request;
        request.verb = verb;
        request.url = url.toEncoded();
        request.body = body;
        request.headers = headers;
        // Saturates instead of wrapping: 10 becomes 10000, while 3000000 seconds becomes
        // 2147483647 where long has 32 bits.
        request.timeoutMs = network::millisecondsOf<long>(timeoutSeconds);
        result = network::runExchange(request);
    }
    // A request refused above leaves status 0 and an empty body. A reply outside 2xx is a failure
    // too but keeps its body, so getReply() can still return the server's JSON error.
    errorStatus = static_cast<int>(result.failure);
    httpStatus = result.httpStatus;
    errorText = network::failureText(result.failure, result.httpStatus);
    replyBody = result.body;
}
