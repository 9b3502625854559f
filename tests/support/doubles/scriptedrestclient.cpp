/*
 * Puts itself in place of the REST client factory while a ScriptedRestClient lives, so that code
 * asking the factory for a client gets a Connection. Every verb goes through exchange(), which
 * records the request and asks the owner's answer() for the reply that the getters then report.
 * Script, parser and counters belong to the owner and are shared by its connections, so the owner
 * must outlive them.
 */
#include "scriptedrestclient.h"

#include "mockfactory.h"

namespace tests::doubles {

// What the client under test gets from the factory: one per request, each
// answering from the script of the ScriptedRestClient that made it.
class ScriptedRestClient::Connection : public RestClient {
public:
    explicit Connection(ScriptedRestClient &owner)
        : owner(owner) {
        ++owner.clientsAlive;
    }
    ~Connection() override { --owner.clientsAlive; }

    void setTimeout(int seconds) override { timeout = seconds; }
    void post(const QUrl &url, const QJsonDocument &body,
              const QHash<QString, QString> &headers) override {
        exchange(QStringLiteral("POST"), url, &body, headers);
    }
    void put(const QUrl &url, const QJsonDocument &body,
             const QHash<QString, QString> &headers) override {
        exchange(QStringLiteral("PUT"), url, &body, headers);
    }
    void deleteResource(const QUrl &url, const QHash<QString, QString> &headers) override {
        // The null body sets bodyGiven to false; the other verbs set it to true even for an empty
        // document.
        exchange(QStringLiteral("DELETE"), url, nullptr, headers);
    }
    void get(const QUrl &url, const QJsonDocument &body,
             const QHash<QString, QString> &headers) override {
        exchange(QStringLiteral("GET"), url, &body, headers);
    }
    int getErrorStatus() const override { return received.errorStatus; }
    tr::Tr getErrorText() const override { return received.errorText; }
    // Parsed anew on each call with the owner's current parser, so parseWith() also affects a
    // reply already received.
    QJsonDocument getReply() const override { return owner.parser(received.body); }

private:
    void exchange(const QString &verb, const QUrl &url, const QJsonDocument *body,
                  const QHash<QString, QString> &headers) {
        SentRequest request;
        request.verb = verb;
        request.url = url;
        request.headers = headers;
        request.bodyGiven = body != nullptr;
        if (body)
            request.body = *body;
        request.timeout = timeout;
        received = owner.answer(request);
    }

    ScriptedRestClient &owner;
    // Stays -1 in the recorded request unless setTimeout() was called before the exchange.
    int timeout = -1;
    ScriptedReply received;
};

ScriptedRestClient::ScriptedRestClient()
    : previousCreator(MockFactory<RestClient>::creator)
    , parser([](const QByteArray &body) { return QJsonDocument::fromJson(body); }) {
    MockFactory<RestClient>::creator = [this] {
        return QSharedPointer<RestClient>(new Connection(*this));
    };
}

// Restores the creator found at construction, so nested instances must be destroyed in reverse
// order.
ScriptedRestClient::~ScriptedRestClient() {
    MockFactory<RestClient>::creator = previousCreator;
}

void ScriptedRestClient::replyRaw(const QByteArray &body) {
    ScriptedReply next;
    next.body = body;
    script.push_back(next);
}

void ScriptedRestClient::reply(const QJsonObject &object) {
    replyRaw(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ScriptedRestClient::failTransport(int status, const tr::Tr &text) {
    failWithBody(status, text, QByteArray());
}

// The status must be nonzero for answer() to count this reply as a transport failure.
void ScriptedRestClient::failWithBody(int status, const tr::Tr &text, const QByteArray &body) {
    ScriptedReply next;
    next.errorStatus = status;
    next.errorText = text;
    next.body = body;
    script.push_back(next);
}

void ScriptedRestClient::answerWith(const Responder &answering) {
    responder = answering;
}

void ScriptedRestClient::parseWith(const Parser &parsing) {
    parser = parsing;
}

// Stops only the recording: replies are still consumed and failures still counted.
void ScriptedRestClient::keepNoExchanges() {
    keepsExchanges = false;
}

// Only the length of base matters: with 20 characters, the first 20 of the encoded URL are dropped
// without comparing them.
QStringList ScriptedRestClient::trail(const QString &base) const {
    QStringList out;
    for (const SentRequest &request : sent)
        out << request.verb + QLatin1Char(' ') +
                   QString::fromUtf8(request.url.toEncoded()).mid(base.size());
    return out;
}

ScriptedReply ScriptedRestClient::answer(const SentRequest &request) {
    if (keepsExchanges)
        sent.push_back(request);
    ScriptedReply next;
    // Queued replies come before the responder: with two queued, the third request is the first to
    // reach it. With neither, the request fails with status 99 instead of passing for an empty
    // success.
    if (!script.empty()) {
        next = script.front();
        script.pop_front();
    } else if (responder) {
        next = responder(request);
    } else {
        next.errorStatus = 99;
        next.errorText = tr::Tr(QStringLiteral("fakeNothingScripted"),
                                QStringLiteral("Нет подготовленного ответа"));
    }
    if (next.errorStatus != 0)
        ++transportFailures;
    return next;
}

clickpass::Interface::Settings scriptedClientSettings(clickpass::Interface::ConfirmModeState mode,
                                                      const QString &baseUrl) {
    clickpass::Interface::Settings settings;
    settings.url = QUrl(baseUrl, QUrl::TolerantMode);
    settings.serviceId = QStringLiteral("77");
    settings.confirmMode = mode;
    // Differs from a connection's initial -1, so a recorded 7 shows that the client passed its
    // setting on.
    settings.timeout = 7;
    settings.secretKey = QStringLiteral("s3cr3t-key");
    settings.merchantUserId = QStringLiteral("merchant-5");
    return settings;
}

} // namespace tests::doubles
