/*
 * Lets code that obtains its REST client from the factory run against a queue of prepared replies.
 * FakeService owns the queue and the record of requests, and its creator makes FakeRestClient
 * objects that refer back to it. Each verb ends in exchange(), which records the request and moves
 * the next reply into the client, where the getters read it. The service has to outlive the
 * clients it made.
 */
#include "fakerestclient.h"

#include "mockfactory.h"

// The old creator is copied before the body replaces it, and the destructor restores that copy, so
// overlapping services must be destroyed in reverse order of creation.
FakeService::FakeService()
    : previousCreator(MockFactory<RestClient>::creator) {
    MockFactory<RestClient>::creator = [this] {
        return QSharedPointer<RestClient>(new FakeRestClient(*this));
    };
}

FakeService::~FakeService() {
    MockFactory<RestClient>::creator = previousCreator;
}

void FakeService::replyRaw(const QByteArray &body) {
    ScriptedReply next;
    next.body = body;
    script.push_back(next);
}

void FakeService::reply(const QJsonObject &object) {
    replyRaw(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The empty body makes getReply() return a null document after such a failure.
void FakeService::failTransport(int status, const tr::Tr &text) {
    failWithBody(status, text, QByteArray());
}

void FakeService::failWithBody(int status, const tr::Tr &text, const QByteArray &body) {
    ScriptedReply next;
    next.errorStatus = status;
    next.errorText = text;
    next.body = body;
    script.push_back(next);
}

QStringList FakeService::trail(const QString &base) const {
    QStringList out;
    for (const SentRequest &request : sent)
        out << request.verb + QLatin1Char(' ') +
                   QString::fromUtf8(request.url.toEncoded()).mid(base.size());
    return out;
}

FakeRestClient::FakeRestClient(FakeService &service)
    : service(service) {
    // Paired with the decrement in the destructor, so the counter shows whether the code under
    // test still holds a client.
    ++service.clientsAlive;
}

FakeRestClient::~FakeRestClient() {
    --service.clientsAlive;
}

void FakeRestClient::setTimeout(int seconds) {
    timeout = seconds;
}

void FakeRestClient::post(const QUrl &url, const QJsonDocument &body,
                          const QHash<QString, QString> &headers) {
    exchange(QStringLiteral("POST"), url, &body, headers);
}

void FakeRestClient::put(const QUrl &url, const QJsonDocument &body,
                         const QHash<QString, QString> &headers) {
    exchange(QStringLiteral("PUT"), url, &body, headers);
}

void FakeRestClient::deleteResource(const QUrl &url, const QHash<QString, QString> &headers) {
    // The null body is what leaves bodyGiven false; the other verbs set it even for an empty
    // document.
    exchange(QStringLiteral("DELETE"), url, nullptr, headers);
}

void FakeRestClient::get(const QUrl &url, const QJsonDocument &body,
                         const QHash<QString, QString> &headers) {
    exchange(QStringLiteral("GET"), url, &body, headers);
}

int FakeRestClient::getErrorStatus() const {
    return answer.errorStatus;
}

tr::Tr FakeRestClient::getErrorText() const {
    return answer.errorText;
}

QJsonDocument FakeRestClient::getReply() const {
    return QJsonDocument::fromJson(answer.body);
}

void FakeRestClient::exchange(const QString &verb, const QUrl &url, const QJsonDocument *body,
                              const QHash<QString, QString> &headers) {
    SentRequest request;
    request.verb = verb;
    request.url = url;
    request.headers = headers;
    request.bodyGiven = body != nullptr;
    if (body)
        request.body = *body;
    request.timeout = timeout;
    // Recorded before the script is consulted, so an exchange without a prepared reply still
    // appears in sent and trail().
    service.sent.push_back(request);

    if (service.script.empty()) {
        // Starts from a fresh reply so that the body of an earlier exchange on the same client
        // cannot show through getReply().
        answer = ScriptedReply();
        answer.errorStatus = 99;
        answer.errorText = tr::Tr(QStringLiteral("fakeNothingScripted"),
                                  QStringLiteral("Нет подготовленного ответа"));
        // Leaving here keeps front() and pop_front() from running on an empty deque, which is
        // undefined behaviour.
        return;
    }
    answer = service.script.front();
    service.script.pop_front();
}
