#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <string>

namespace sandbox {

struct ServiceSettings {
    // Starts and ends with "/".
    std::string basePath = "/v2/merchant/";
    QString serviceId = QStringLiteral("77");
    QByteArray merchantUserId = "1001";
    // Only a local simulator's key; real keys live in the plugin's settings file.
    QByteArray secretKey = "sandbox-secret";
    std::chrono::seconds confirmWindow{60};
    // Replies carry "payment_id" as a JSON string instead of a number.
    bool stringIds = false;
};

} // namespace sandbox
