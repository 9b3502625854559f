#pragma once

#include "clickpassinterface.h"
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

namespace tests::doubles {

// One exchange as the scripted client saw it.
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

// Stands in for the REST client: installs itself as the REST client factory
// while it lives, records every exchange and answers from its script. An
// exchange with nothing scripted is answered by the responder when one is
// set, else it fails in transport.
class ScriptedRestClient {
public:
    using Responder = std::function<ScriptedReply(const SentRequest &)>;
    using Parser = std::function<QJsonDocument(const QByteArray &)>;

    ScriptedRestClient();
    ~ScriptedRestClient();
    ScriptedRestClient(const ScriptedRestClient &) = delete;
    ScriptedRestClient &operator=(const ScriptedRestClient &) = delete;

    void replyRaw(const QByteArray &body);
    void reply(const QJsonObject &object);
    void failTransport(int status, const tr::Tr &text);
    // A failed exchange that still brought a body, as an HTTP error status does.
    void failWithBody(int status, const tr::Tr &text, const QByteArray &body);

    void answerWith(const Responder &responder);
    // How a reply body becomes the document the client reads; QJsonDocument's
    // own parser unless set.
    void parseWith(const Parser &parser);
    // For runs of many exchanges, where keeping them would only grow.
    void keepNoExchanges();

    // "VERB path" of every exchange in order, the path as sent and without base.
    QStringList trail(const QString &base) const;

    std::vector<SentRequest> sent;
    std::deque<ScriptedReply> script;
    int clientsAlive = 0;
    // Exchanges answered with an error status, the unscripted ones included.
    int transportFailures = 0;

private:
    class Connection;

    ScriptedReply answer(const SentRequest &request);

    std::function<QSharedPointer<RestClient>()> previousCreator;
    Responder responder;
    Parser parser;
    bool keepsExchanges = true;
};

// The settings of a client whose requests the scripted client answers, as
// init reads them from a file with every key; nothing listens at `baseUrl`.
clickpass::Interface::Settings scriptedClientSettings(clickpass::Interface::ConfirmModeState mode,
                                                      const QString &baseUrl);

} // namespace tests::doubles
