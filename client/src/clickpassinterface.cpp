/*
 * Takes the plugin's settings from the host's settings store into the client's fields and readies
 * its logger and payment journal. init() adds the settings file to the store under the same name
 * that storeKey() puts before a key, reads the values into a Settings and hands them to
 * useSettings(), as the second constructor does with values from its caller. The journal is opened
 * last, because openJournal() passes on serviceId and url, which must be set by then.
 */
#include "clickpassinterface.h"

#include "clickpasssettings.h"
#include "paymentjournal.h"
#include "settingsfilecheck.h"
#include "tillpath.h"

#include "config.h"
#include "log4qt/logmanager.h"

namespace clickpass {

namespace {
namespace settings = clickpass::settings;
using settings::KeyId;
using settings::Kind;

// The host's settings store and logger registry keep these past the plugin's
// unload, so they are made at run time, not shared with literals in the
// library; functions rather than globals, so a client may be made at any time.
QString settingsFile() {
    return QString::fromLatin1(settings::kFilePath);
}
QString settingsName() {
    return QString::fromLatin1(settings::kStoreName);
}
QString loggerName() {
    return QString::fromLatin1("clickpass");
}

// NAME.Section:key, as the store looks a key up.
QString storeKey(KeyId id) {
    // Gives "ClickPass.Main:timeout" for KeyId::Timeout; the first part must be the name that
    // init() gives to addFile().
    return settingsName() + QLatin1Char('.') + QString::fromLatin1(settings::kSection) +
           QLatin1Char(':') + QString::fromLatin1(settings::key(id).name);
}

// Each read is the one of the key's kind, or the build stops.
template <KeyId id> QString readText(const Config &config) {
    constexpr Kind kind = settings::key(id).kind;
    static_assert(kind == Kind::Text || kind == Kind::Url, "not a text key");
    return config.getString(storeKey(id), QString::fromLatin1(settings::key(id).defaultText));
}
template <KeyId id> int readNumber(const Config &config) {
    static_assert(settings::key(id).kind == Kind::WholeNumber, "not a whole number key");
    return config.getInt(storeKey(id), settings::key(id).defaultNumber);
}
template <KeyId id> bool readFlag(const Config &config) {
    static_assert(settings::key(id).kind == Kind::Boolean, "not a boolean key");
    // A Boolean default is held as a number: it is 1 for confirmMode, so confirmation is on when
    // the file lacks the key.
    return config.getBool(storeKey(id), settings::key(id).defaultNumber != 0);
}
// The settings file's values, each key's default where the file lacks it.
Interface::Settings readSettings(const Config &config) {
    Interface::Settings read;
    read.timeout = readNumber<KeyId::Timeout>(config);
    // Tolerant parsing lets QUrl mend small slips in a hand-edited value, such as a space in it.
    read.url = QUrl(readText<KeyId::Url>(config), QUrl::TolerantMode);
    read.secretKey = readText<KeyId::SecretKey>(config);
    read.merchantUserId = readText<KeyId::MerchantUserId>(config);
    read.serviceId = readText<KeyId::ServiceId>(config);
    // Reading the file gives On or Off; ConfirmModeNotSet is what the constructor starts with.
    read.confirmMode =
        readFlag<KeyId::ConfirmMode>(config) ? Interface::ConfirmModeOn : Interface::ConfirmModeOff;
    read.paymentProvider = readNumber<KeyId::PaymentProvider>(config);
    return read;
}
} // namespace

bool Interface::RequestResult::operator==(const RequestResult &other) const {
    if (this == &other)
        return true;
    return success == other.success && code == other.code && message == other.message &&
           data == other.data && paymentId == other.paymentId;
}

// Until useSettings() runs, the timeout is 0 and the provider is the key table's 64. Members are
// initialised in the order the class declares them, so logger must be declared before journal,
// which is made with it.
Interface::Interface()
    : confirmMode(ConfirmModeNotSet)
    , appliedConfirmMode(ConfirmModeNotSet)
    , timeout(0)
    , paymentProvider(settings::key(KeyId::PaymentProvider).defaultNumber)
    , logger(Log4Qt::LogManager::logger(loggerName(), QString()))
    , journal(std::make_unique<PaymentJournal>(logger)) {}

Interface::Interface(const Settings &settings)
    : Interface() {
    useSettings(settings);
}

// Defaulted here, where paymentjournal.h is included, so that PaymentJournal is a complete type
// where the journal is destroyed.
Interface::~Interface() = default;

// Sets the fields only: appliedConfirmMode stays as it was, and a change of service id or url does
// not reopen the journal.
void Interface::useSettings(const Settings &settings) {
    serviceId = settings.serviceId;
    confirmMode = settings.confirmMode;
    url = settings.url;
    timeout = settings.timeout;
    secretKey = settings.secretKey;
    merchantUserId = settings.merchantUserId;
    paymentProvider = settings.paymentProvider;
}

void Interface::init() {
    Config *config = Singleton<Config>::getInstance();
    if (!config) {
        config = new Config();
        Singleton<Config>::setInstance(config);
    }
    config->addFile(settingsFile(), settingsName());
    warnIfReadableByOthers(settingsFile(), logger);

    useSettings(readSettings(*config));
    logger->debug(QStringLiteral("Режим подтверждения: %1"), confirmMode == ConfirmModeOn
                                                                 ? QStringLiteral("включен")
                                                                 : QStringLiteral("выключен"));
    openJournal(tillPathOnDisk(QString::fromLatin1(settings::kJournalFolder)));
}

QString Interface::getServiceId() const {
    return serviceId;
}

int Interface::getPaymentProvider() const {
    return paymentProvider;
}

} // namespace clickpass
