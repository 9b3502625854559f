#pragma once

#include "tr.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QUrl>

// The host's synchronous REST client. Each send blocks the calling thread
// until the reply is complete or the exchange has failed; no event loop runs.
// One object serves one exchange at a time and keeps no connection, cookie or
// cache beyond its own lifetime.
class RestClient : public QObject {
    Q_OBJECT
public:
    explicit RestClient(QObject *parent = nullptr);
    ~RestClient() override;

    // Seconds for the whole exchange, connection included; 0 or less means 10.
    virtual void setTimeout(int seconds);

    virtual void post(const QUrl &url, const QJsonDocument &body,
                      const QHash<QString, QString> &headers);
    virtual void put(const QUrl &url, const QJsonDocument &body,
                     const QHash<QString, QString> &headers);
    virtual void deleteResource(const QUrl &url, const QHash<QString, QString> &headers);
    // GET; the document is not sent.
    virtual void get(const QUrl &url, const QJsonDocument &body,
                     const QHash<QString, QString> &headers);

    // 0 when the last exchange succeeded, non-zero when it failed.
    virtual int getErrorStatus() const;
    // Why the last exchange failed, for the cashier.
    virtual tr::Tr getErrorText() const;
    // The reply body parsed as JSON; null when empty or not JSON.
    virtual QJsonDocument getReply() const;
    // HTTP status of the last reply, 0 when none arrived.
    int getHttpStatus() const;

private:
    void perform(const QByteArray &verb, const QUrl &url, const QByteArray *body,
                 const QHash<QString, QString> &headers);

    int timeoutSeconds = 10;
    int errorStatus = 0;
    int httpStatus = 0;
    tr::Tr errorText;
    QByteArray replyBody;
};
