#pragma once

#include "restclient.h"
#include "tr.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

// One exchange as the fake saw it.
struct SentRequest {
    QString verb;
    QUrl url;
    QHash<QString, QString> headers;
    QJsonDocument body;
    bool bodyGiven = false;
    int timeout = -1;
};

struct ScriptedReply {
    int errorStatus = 0;
    tr::Tr errorText;
    QByteArray body;
};

// Stands in for the service: installs itself as the REST client factory while
// it lives, records every exchange and answers from its script. An exchange
// with nothing scripted fails in transport.
class FakeService {
public:
    FakeService();
    ~FakeService();
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    void replyRaw(const QByteArray &body);
    void reply(const QJsonObject &object);
    void failTransport(int status, const tr::Tr &text);
    // A failed exchange that still brought a body, as an HTTP error status does.
    void failWithBody(int status, const tr::Tr &text, const QByteArray &body);

    // "VERB path" of every exchange in order, the path as sent and without base.
    QStringList trail(const QString &base) const;

    std::vector<SentRequest> sent;
    std::deque<ScriptedReply> script;
    int clientsAlive = 0;

private:
    std::function<QSharedPointer<RestClient>()> previousCreator;
};

class FakeRestClient : public RestClient {
public:
    explicit FakeRestClient(FakeService &service);
    ~FakeRestClient() override;

    void setTimeout(int seconds) override;
    void post(const QUrl &url, const QJsonDocument &body,
              const QHash<QString, QString> &headers) override;
    void put(const QUrl &url, const QJsonDocument &body,
             const QHash<QString, QString> &headers) override;
    void deleteResource(const QUrl &url, const QHash<QString, QString> &headers) override;
    void get(const QUrl &url, const QJsonDocument &body,
             const QHash<QString, QString> &headers) override;
    int getErrorStatus() const override;
    tr::Tr getErrorText() const override;
    QJsonDocument getReply() const override;

private:
    void exchange(const QString &verb, const QUrl &url, const QJsonDocument *body,
                  const QHash<QString, QString> &headers);

    FakeService &service;
    int timeout = -1;
    ScriptedReply answer;
};
