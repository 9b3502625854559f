#pragma once

#include "clickpassinterface.h"

#include <QUrl>

// The API client with fixed settings, so no settings file is read.
class FuzzClient : public clickpass::Interface {
public:
    explicit FuzzClient(bool confirmationOn) {
        url = QUrl(QStringLiteral("http://127.0.0.1:9/v2/merchant/"));
        timeout = 1;
        secretKey = QStringLiteral("fuzz-secret-key");
        merchantUserId = QStringLiteral("1001");
        serviceId = QStringLiteral("77");
        confirmMode = confirmationOn ? ConfirmModeOn : ConfirmModeOff;
    }

    QString basePath() const { return url.path(); }
};
