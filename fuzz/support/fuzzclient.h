#pragma once

#include "clickpassinterface.h"
#include "scriptedrestclient.h"

#include <QUrl>

// The API client's settings for the fuzz targets, so no settings file is read.
inline clickpass::Interface::Settings fuzzSettings(bool confirmationOn) {
    return tests::doubles::scriptedClientSettings(
        confirmationOn ? clickpass::Interface::ConfirmModeOn : clickpass::Interface::ConfirmModeOff,
        QStringLiteral("http://127.0.0.1:9/v2/merchant/"));
}

// The path every request of a fuzzed client starts with.
inline QString fuzzBasePath() {
    return fuzzSettings(true).url.path();
}
