#pragma once

#include "clickpassinterface.h"

#include <QUrl>

// The API client's settings for the fuzz targets, so no settings file is read.
inline clickpass::Interface::Settings fuzzSettings(bool confirmationOn) {
    clickpass::Interface::Settings settings;
    settings.url = QUrl(QStringLiteral("http://127.0.0.1:9/v2/merchant/"));
    settings.timeout = 1;
    settings.secretKey = QStringLiteral("fuzz-secret-key");
    settings.merchantUserId = QStringLiteral("1001");
    settings.serviceId = QStringLiteral("77");
    settings.confirmMode =
        confirmationOn ? clickpass::Interface::ConfirmModeOn : clickpass::Interface::ConfirmModeOff;
    return settings;
}

// The path every request of a fuzzed client starts with.
inline QString fuzzBasePath() {
    return fuzzSettings(true).url.path();
}
