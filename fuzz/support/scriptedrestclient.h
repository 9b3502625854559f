/*
 * Stands in for the network client: every verb goes through one private method that records the
 * request and takes the next scripted reply. The getters then report on the latest exchange, so
 * they are meaningful only after a request.
 */
#pragma once

#include "qtjsonleak.h"
#include "restclient.h"
#include "scriptedexchanges.h"

// Answers from a ScriptedExchanges; the reply is parsed the way the real
// client parses a body.
class ScriptedRestClient : public RestClient {
public:
    // Only a reference is kept, so the script must outlive the client.
    explicit ScriptedRestClient(ScriptedExchanges &script)
        : script(script) {}

    // Nothing here waits, so the timeout has no effect.
    void setTimeout(int) override {}
    void post(const QUrl &url, const QJsonDocument &body,
              const QHash<QString, QString> &headers) override {
        exchange(QStringLiteral("POST"), url, body, headers);
    }
    void put(const QUrl &url, const QJsonDocument &body,
             const QHash<QString, QString> &headers) override {
        exchange(QStringLiteral("PUT"), url, body, headers);
    }
    void deleteResource(const QUrl &url, const QHash<QString, QString> &headers) override {
        // A deletion is recorded with a null document as its body.
        exchange(QStringLiteral("DELETE"), url, QJsonDocument(), headers);
    }
    void get(const QUrl &url, const QJsonDocument &body,
             const QHash<QString, QString> &headers) override {
        exchange(QStringLiteral("GET"), url, body, headers);
    }

    int getErrorStatus() const override { return failed ? 7 : 0; }
    tr::Tr getErrorText() const override {
        return failed ? tr::Tr(QStringLiteral("fuzzTransport"), QStringLiteral("Нет связи"))
                      : tr::Tr();
    }
    QJsonDocument getReply() const override { return parseJsonUnchecked(body); }

private:
    void exchange(const QString &verb, const QUrl &url, const QJsonDocument &sentBody,
                  const QHash<QString, QString> &headers) {
        // Recorded before the reply is taken, so an exchange that fails in transport still counts
        // as sent.
        script.record({verb, url, sentBody, headers});
        failed = !script.takeReply(&body);
    }

    ScriptedExchanges &script;
    // Until the first exchange the client reports a failure.
    bool failed = true;
    QByteArray body;
};
