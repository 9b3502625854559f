#pragma once

#include "clickpassinterface.h"
#include "scriptedrestclient.h"

#include <QString>
#include <QUrl>

// The service url the client tests configure; their scripted REST client
// answers in its place, so nothing listens there.
inline const QString base = QStringLiteral("http://127.0.0.1:9/api/");

// The real client under test, not a double: made from the scripted client's
// settings, its settings open to the tests.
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
        : Interface(tests::doubles::scriptedClientSettings(mode, baseUrl)) {}
    explicit ClientUnderTest(const Settings &settings)
        : Interface(settings) {}
};
