#pragma once

#include <QByteArray>
#include <QString>

namespace bench {

// Credentials the sandbox is started with and the plugin is configured with.
struct ServiceCredentials {
    QString serviceId = QStringLiteral("77");
    QString merchantUserId = QStringLiteral("1001");
    QByteArray secretKey = QByteArrayLiteral("bench-secret-key");
};

// Positive whole number from the environment, or the fallback.
int positiveFromEnvironment(const char *name, int fallback);

} // namespace bench
