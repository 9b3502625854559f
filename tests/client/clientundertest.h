#pragma once

#include "clickpassinterface.h"

#include <QString>
#include <QUrl>

// The service url the client tests configure; their scripted REST client
// answers in its place, so nothing listens there.
inline const QString base = QStringLiteral("http://127.0.0.1:9/api/");

// The real client under test, not a double: its settings open to the tests,
// set as init would leave them for a file with every key.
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

    explicit ClientUnderTest(int mode = ConfirmModeOn, const QString &baseUrl = base) {
        url = QUrl(baseUrl, QUrl::TolerantMode);
        serviceId = QStringLiteral("77");
        confirmMode = mode;
        timeout = 7;
        secretKey = QStringLiteral("s3cr3t-key");
        merchantUserId = QStringLiteral("merchant-5");
    }
};
