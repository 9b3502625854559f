#pragma once

#include "sandboxprocess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace bench {

// What an integrator would write with bare libcurl for the same payment:
// a fresh easy handle (and so a fresh connection) per request, the same
// headers, bodies and Auth value as the plugin's client sends.
class CurlBaseline {
public:
    explicit CurlBaseline(const e2e::SandboxProcess &sandbox);
    ~CurlBaseline();
    CurlBaseline(const CurlBaseline &) = delete;
    CurlBaseline &operator=(const CurlBaseline &) = delete;

    // Turns confirmation on at the service, as the plugin does once.
    bool switchConfirmationOn();
    // Payment, then confirmation of the id it got; true when both succeeded.
    bool pay(const QString &token, qint32 sum, const QString &cashboxCode);

private:
    QJsonObject exchange(const char *verb, const QString &path, const QByteArray *body) const;
    QString authHeader() const;

    QString serviceUrl;
    e2e::SandboxOptions credentials;
};

} // namespace bench
