#include "clickpassinterface.h"

#include "settingsfilecheck.h"

#include "config.h"
#include "log4qt/logmanager.h"

namespace clickpass {

namespace {
// The host's settings store and logger registry keep these past the plugin's
// unload, so they are made at run time, not shared with literals in the
// library; functions rather than globals, so a client may be made at any time.
QString settingsFile() {
    return QString::fromLatin1("/tillstore/cash/paysystems/clickpass/clickpass.conf");
}
QString settingsName() {
    return QString::fromLatin1("ClickPass");
}
QString loggerName() {
    return QString::fromLatin1("clickpass");
}
const QString defaultUrl = QStringLiteral("http://127.0.0.1");
} // namespace

bool Interface::RequestResult::operator==(const RequestResult &other) const {
    if (this == &other)
        return true;
    return success == other.success && code == other.code && message == other.message &&
           data == other.data && paymentId == other.paymentId;
}

Interface::Interface()
    : confirmMode(ConfirmModeNotSet)
    , appliedConfirmMode(ConfirmModeNotSet)
    , timeout(0)
    , paymentProvider(64)
    , logger(Log4Qt::LogManager::logger(loggerName(), QString())) {}

Interface::~Interface() = default;

void Interface::init() {
    Config *config = Singleton<Config>::getInstance();
    if (!config) {
        config = new Config();
        Singleton<Config>::setInstance(config);
    }
    config->addFile(settingsFile(), settingsName());
    warnIfReadableByOthers(settingsFile(), logger);

    timeout = config->getInt(QStringLiteral("ClickPass.Main:timeout"), 10);
    url = QUrl(config->getString(QStringLiteral("ClickPass.Main:url"), defaultUrl),
               QUrl::TolerantMode);
    secretKey = config->getString(QStringLiteral("ClickPass.Main:secretKey"), QString());
    merchantUserId = config->getString(QStringLiteral("ClickPass.Main:merchantUserId"), QString());
    serviceId = config->getString(QStringLiteral("ClickPass.Main:serviceId"), QString());
    const bool confirmationOn = config->getBool(QStringLiteral("ClickPass.Main:confirmMode"), true);
    confirmMode = confirmationOn ? ConfirmModeOn : ConfirmModeOff;
    logger->debug(QStringLiteral("Режим подтверждения: %1"),
                  confirmationOn ? QStringLiteral("включен") : QStringLiteral("выключен"));
    paymentProvider = config->getInt(QStringLiteral("ClickPass.Main:paymentProvider"), 64);
}

QString Interface::getServiceId() const {
    return serviceId;
}

int Interface::getPaymentProvider() const {
    return paymentProvider;
}

} // namespace clickpass
