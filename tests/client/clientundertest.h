#pragma once

#include "clickpassinterface.h"

#include <QString>
#include <QUrl>

// The service url the client tests configure; their scripted REST client
// answers in its place, so nothing listens there.
inline const QString base = QStringLiteral("http://127.0.0.1:9/api/");

// The settings of a file with every key, as the client tests read them.
inline clickpass::Interface::Settings
testSettings(clickpass::Interface::ConfirmModeState mode = clickpass::Interface::ConfirmModeOn,
             const QString &baseUrl = base) {
    clickpass::Interface::Settings settings;
    settings.url = QUrl(baseUrl, QUrl::TolerantMode);
    settings.serviceId = QStringLiteral("77");
    settings.confirmMode = mode;
    settings.timeout = 7;
    settings.secretKey = QStringLiteral("s3cr3t-key");
    settings.merchantUserId = QStringLiteral("merchant-5");
    return settings;
}

// The real client under test, not a double: made from testSettings, its
// settings open to the tests.
class ClientUnderTest : public clickpass::Interface {
public:
    using Interface::appliedConfirmMode;
    using Interface::confirmMode;
    using Interface::logger;
    using Interface::merchantUserId;
    using Interface::openJournal;
    using Interface::paymentProvider;
    using Interface::secretKey;
    using Interface::serviceId;
    using Interface::setJournalClock;
    using Interface::timeout;
    using Interface::url;

    explicit ClientUnderTest(ConfirmModeState mode = ConfirmModeOn, const QString &baseUrl = base)
        : Interface(testSettings(mode, baseUrl)) {}
    explicit ClientUnderTest(const Settings &settings)
        : Interface(settings) {}
};
