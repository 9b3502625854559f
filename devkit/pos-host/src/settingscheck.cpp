/*
 * Turns a settings file that has already been read into the values the plugin will use and a list
 * of warnings for a person. Checker does this in one pass: the state of the file first, then one
 * CheckedSetting per described key, then the checks that look those settings up again, so the list
 * must be complete before they run. addJournalCheck is a second step on the finished result,
 * because it compares held payments with the service id and url found in the first. Problems are
 * not returned as errors; they are appended to check.warnings in the order they are found.
 */
#include "settingscheck.h"

#include "chargedservice.h"

#include "clickpasssettings.h"
#include "config.h"
#include "sendableurl.h"

#include "configparser/valueparsing.h"
#include "nearestname.h"

#include <QHostAddress>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace poshost {

namespace {

namespace settings = clickpass::settings;
using settings::KeyId;
using settings::Kind;

// What the plugin takes when the key is missing or not of its kind.
QJsonValue defaultValue(const settings::Key &key) {
    // Each kind keeps its own JSON type, since later code tells values apart by it. Text and Url
    // share the return below the switch.
    switch (key.kind) {
    case Kind::WholeNumber:
        return key.defaultNumber;
    case Kind::Boolean:
        // A boolean key has its default in the numeric member: 0 is false and anything else is
        // true.
        return key.defaultNumber != 0;
    case Kind::Text:
    case Kind::Url:
        break;
    }
    return QString::fromLatin1(key.defaultText);
}

// Built once, on the first call. The list serves both the exact lookup and the search for a near
// miss in checkOtherKeys.
const QStringList &keyNames() {
    static const QStringList names = [] {
        QStringList all;
        for (const settings::Key &key : settings::kKeys)
            all << QString::fromLatin1(key.name);
        return all;
    }();
    return names;
}

// Keys in SettingsFile::values have the form "Section:key". The prefix is made from the constant
// above it, so the two must stay in this order: constants of one file are initialised from top to
// bottom.
const QString kMainSection = QString::fromLatin1(settings::kSection);
const QString kMainPrefix = kMainSection + ":";

// The type has to be asked for first, because QJsonValue::toString() gives empty text for a
// boolean or a number.
QString defaultText(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

bool isLoopback(const QString &host) {
    return host.compare("localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Collects everything in check, which run() hands back. An object is meant for one run: a second
// would append the settings and warnings again.
class Checker {
public:
    explicit Checker(const SettingsFile &file) { check.file = file; }

    SettingsCheck run() {
        checkFile();
        for (const settings::Key &key : settings::kKeys)
            check.settings << readSetting(key);
        checkOtherKeys();
        checkEmpty({KeyId::SecretKey, KeyId::MerchantUserId, KeyId::ServiceId});
        checkUrl();
        checkConfirmMode();
        return check;
    }

private:
    void warn(const QString &kind, const QString &text) {
        check.warnings << SettingsWarning{kind, text};
    }

    // A path that cannot be followed or a missing file ends the check early, as nothing more can
    // be said about it. Of the next three states only the first that applies is reported.
    void checkFile() {
        const SettingsFile &file = check.file;
        if (!file.lookupError.isEmpty()) {
            warn("unreachableFile", QString("it cannot be reached (%1): no settings are read "
                                            "from it, every key takes its default")
                                        .arg(file.lookupError));
            return;
        }
        if (!file.exists) {
            warn("missingFile", "the file does not exist: every key takes its default");
            return;
        }
        if (!file.regularFile)
            warn("notRegularFile", "it is not a regular file: no settings are read from it");
        else if (file.tooLarge)
            warn("tooLarge", QString("it is larger than %1 bytes: no settings are read from it")
                                 .arg(Config::maxFileBytes));
        else if (!file.readable)
            warn("unreadable", "this user cannot read it; run pos-host config as the till's user "
                               "to see the settings in it");
        // Stands apart from the chain above: the permission bits are judged even when the contents
        // could not be read.
        if (settings::isReadableByOthers(file.mode))
            warn("readableByOthers",
                 QString("group or others can read it, and it holds the secret key: chmod 600 %1")
                     .arg(file.path));
    }

    // Starts from the default and replaces it only when the file has the key and its text
    // converts. A value that falls back therefore keeps fromFile false, just like a missing one.
    CheckedSetting readSetting(const settings::Key &key) {
        CheckedSetting setting{QString::fromLatin1(key.name), defaultValue(key),
                               key.id == KeyId::SecretKey, false};
        const auto found = check.file.values.constFind(kMainPrefix + setting.key);
        if (found != check.file.values.constEnd()) {
            const std::optional<QJsonValue> value = convert(key, *found);
            if (value) {
                setting.value = *value;
                setting.fromFile = true;
            }
        }
        // Done last, so that a default is reduced to its length as well. A key "abcd" is reported
        // as the number 4, and checkEmpty relies on getting a number here.
        if (setting.secret)
            setting.value = setting.value.toString().size();
        return setting;
    }

    // Gives nothing when the text does not fit the kind, after adding the warning; the caller then
    // keeps the default. Text and Url take whatever is there, so an empty value from the file gets
    // through and is left to checkEmpty and checkUrl.
    std::optional<QJsonValue> convert(const settings::Key &key, const QString &text) {
        if (key.kind == Kind::Text || key.kind == Kind::Url)
            return QJsonValue(text);
        if (key.kind == Kind::WholeNumber) {
            int number = 0;
            if (config::parseInt(text, &number))
                return QJsonValue(number);
        } else {
            bool flag = false;
            if (config::parseBool(text, &flag))
                return QJsonValue(flag);
        }
        const QString expected = key.kind == Kind::WholeNumber
                                     ? "a whole number"
                                     : "true or false (1/0, yes/no, on/off)";
        // All four texts go into one arg() call, which fills the places in a single pass. Chained
        // calls would also replace a "%2" that happens to stand in the file's own text.
        warn("defaultUsed", QString("%1=%2 is not %3: the plugin uses the default %4")
                                .arg(QString::fromLatin1(key.name), text, expected,
                                     defaultText(defaultValue(key))));
        return std::nullopt;
    }

    // Keys the plugin never reads: unknown names in [Main], and whole other
    // sections, each named once. Linear in the keys: a file may hold
    // thousands of sections.
    void checkOtherKeys() {
        // A QHash has no fixed order; sorting makes the warnings come out the same on each run.
        QStringList keys = check.file.values.keys();
        std::sort(keys.begin(), keys.end());
        QStringList otherSections;
        QSet<QString> named;
        bool anyInMain = false;
        for (const QString &key : keys) {
            if (!key.startsWith(kMainPrefix)) {
                // The part before the first colon. A key such as ":url" gives an empty section,
                // which warnOtherSection explains as text above the first header.
                const QString section = key.section(':', 0, 0);
                if (!named.contains(section)) {
                    named.insert(section);
                    otherSections << section;
                }
                continue;
            }
            // Set before the name is looked up, so a misspelt key counts too. A file with only
            // "timout" under [Main] gets unknownKey but not noMainSection.
            anyInMain = true;
            const QString name = key.mid(kMainPrefix.size());
            if (keyNames().contains(name))
                continue;
            const QString nearest = nearestName(name, keyNames());
            warn("unknownKey",
                 QString("unknown key %1 in [Main], not read by the plugin%2")
                     .arg(name, nearest.isEmpty() ? "" : "; did you mean " + nearest + "?"));
        }
        for (const QString &section : otherSections)
            warnOtherSection(section);
        // An unreadable or oversized file already has its own warning from checkFile, and its lack
        // of keys says nothing about its sections.
        if (check.file.readable && !check.file.tooLarge && !anyInMain)
            warn("noMainSection", "no settings under [Main], the only section the plugin reads: "
                                  "every key takes its default");
    }

    void warnOtherSection(const QString &section) {
        if (section.isEmpty()) {
            warn("otherSection",
                 "keys before the first section header are not read: put them under [Main]");
            return;
        }
        // Only whether a near name exists matters here. As nearestName ignores letter case, [main]
        // gets the hint.
        const bool nearMain = !nearestName(section, {kMainSection}).isEmpty();
        warn("otherSection", QString("section [%1] is not read by the plugin, which reads [Main] "
                                     "only%2")
                                 .arg(section, nearMain ? "; did you mean [Main]?" : ""));
    }

    // check.settings holds the keys in their order in the description.
    const CheckedSetting &setting(KeyId id) const {
        // The id is used as an index, so the KeyId values must follow the order of kKeys, and
        // run() must have read every setting before this is called.
        return check.settings.at(static_cast<int>(id));
    }

    // Fits text keys and the secret, whose value is its length by now. A number or boolean key
    // does not belong in the list: its toString() is empty, so it would be reported whatever its
    // value.
    void checkEmpty(const QList<KeyId> &keys) {
        for (const KeyId key : keys) {
            const CheckedSetting &value = setting(key);
            const bool empty =
                value.secret ? value.value.toInt() == 0 : value.value.toString().isEmpty();
            if (empty)
                warn("emptyValue",
                     QString("%1 is empty: the service will refuse the plugin's requests")
                         .arg(value.key));
        }
    }

    void checkUrl() {
        // Parsed as the plugin parses it.
        const QUrl url(setting(KeyId::Url).value.toString(), QUrl::TolerantMode);
        // An address that cannot be sent to gets this one warning; the question of encryption
        // arises only for a usable url.
        if (!sendableurl::isSendable(url)) {
            warn("urlScheme", "url is not an http:// or https:// address");
            return;
        }
        if (url.scheme().toLower() == "http" && !isLoopback(url.host()))
            warn("plainHttp", QString("url goes over plain http:// to %1, which is not this "
                                      "machine: tokens and signed requests travel unencrypted; "
                                      "use https://")
                                  .arg(url.host()));
    }

    // Safe only with care: the service holds one confirmation mode per service
    // id, and a till whose mode differs leaves another till's payments
    // unconfirmed.
    void checkConfirmMode() {
        // Looks at the value in effect, so a false that comes from the default is reported like
        // one from the file.
        if (setting(KeyId::ConfirmMode).value.toBool())
            return;
        warn("confirmModeOff",
             QString("confirmMode is false: payments are final at once, so a lost reply to a "
                     "payment can leave a charge with no sale; and the service keeps one "
                     "confirmation mode per service id, so every till of service id %1 must use "
                     "the same mode")
                 .arg(setting(KeyId::ServiceId).value.toString()));
    }

    SettingsCheck check;
};

} // namespace

namespace {

// Suits text settings only; an unknown name and a value of another type both give empty text.
QString settingValue(const SettingsCheck &check, const QString &key) {
    for (const CheckedSetting &setting : check.settings) {
        if (setting.key == key)
            return setting.value.toString();
    }
    return QString();
}

// The plugin reverses a held payment only at the service it was charged at;
// one charged elsewhere waits for a person.
void addHeldElsewhereWarnings(SettingsCheck &check) {
    // Both settings are brought to the form they are compared in: the id is cut to its length
    // limit, the url goes through chargedServiceUrl and is then cut. Comparing the raw settings
    // could report a payment of this very service as held elsewhere.
    const QString serviceId =
        settingValue(check, "serviceId").left(clickpass::settings::kChargedServiceIdLength);
    const QString url =
        clickpass::settings::chargedServiceUrl(QUrl(settingValue(check, "url"), QUrl::TolerantMode))
            .left(clickpass::settings::kChargedServiceUrlLength);
    for (const HeldPayment &held : check.journal.held) {
        // A payment that names neither id nor url cannot be placed, so it gives no warning. With
        // either one present both must match: one held at "77" is reported when the settings say
        // "78", even if the url is the same.
        const bool named = !held.serviceId.isEmpty() || !held.url.isEmpty();
        if (!named || (held.serviceId == serviceId && held.url == url))
            continue;
        // The sum is in minor units, so 12345 is shown as 123.45.
        check.warnings.append(
            {"journalPaymentElsewhere",
             QString("payment journal holds payment %1 of %2 (cashbox %3) charged at service "
                     "%4 (%5); the settings name another, so the plugin does not reverse it: "
                     "reverse it at that service by hand")
                 .arg(held.id, QString::number(double(held.sum) * 0.01, 'f', 2), held.cashbox,
                      held.serviceId, held.url)});
    }
}

} // namespace

// Leaves the journal member at its initial state; addJournalCheck fills it in.
SettingsCheck checkSettings(const SettingsFile &file) {
    return Checker(file).run();
}

// Expects the result of checkSettings. The journal is stored first because the search for payments
// held elsewhere reads it from check.
void addJournalCheck(SettingsCheck &check, const JournalFolder &journal) {
    check.journal = journal;
    addHeldElsewhereWarnings(check);
    if (!journal.problem.isEmpty())
        check.warnings.append(
            {"journalUnusable", "payment journal folder " + journal.path + " " + journal.problem +
                                    ": the plugin takes payments without its journal, so a "
                                    "payment cut off by a crash is not reversed"});
    else if (journal.setAsideFiles == 4)
        check.warnings.append(
            {"journalSetAsideFull", "payment journal folder " + journal.path +
                                        " holds journal.bad.1 to journal.bad.4: the plugin sets no "
                                        "more files aside and takes payments without its journal "
                                        "when it must; look at them and remove them"});
    // A problem with the file is reported only when the folder itself can be used.
    if (journal.problem.isEmpty() && !journal.fileProblem.isEmpty())
        check.warnings.append({"journalFile", "payment journal folder " + journal.path + ": " +
                                                  journal.fileProblem +
                                                  "; the plugin sets it aside at its next start"});
}

} // namespace poshost
