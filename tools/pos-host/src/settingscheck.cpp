/*
 * Works out which value each plugin setting takes and what deserves a warning, starting from a
 * settings file that has already been read. checkSettings gives the file to a Checker, whose run()
 * judges the file itself, turns each known key into a CheckedSetting, and then looks for stray
 * keys and risky values. Every step adds to one shared SettingsCheck, so warnings appear in the
 * order the steps run. The later checks look settings up by name, so they depend on the known keys
 * having been read first.
 */
#include "settingscheck.h"

#include "config.h"

#include "nearestname.h"
#include "valueparsing.h"

#include <QHostAddress>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace poshost {

namespace {

// Selects the parser in convert(). Text accepts any string, so only the other two kinds can fall
// back to a default because of a bad value.
enum class Kind { Integer, Text, Boolean };

// The default has the same JSON type that a converted value of this kind has, so later checks need
// not ask where a value came from.
struct KnownKey {
    QString name;
    Kind kind;
    QJsonValue defaultValue;
};

// The keys of [Main] and their defaults, as the plugin reads them.
const QList<KnownKey> &knownKeys() {
    // The order here is the order of the settings in the result. A key added here is read from the
    // file and is no longer reported as unknown.
    static const QList<KnownKey> table{
        {"timeout", Kind::Integer, 10},         {"url", Kind::Text, "http://127.0.0.1"},
        {"secretKey", Kind::Text, ""},          {"merchantUserId", Kind::Text, ""},
        {"serviceId", Kind::Text, ""},          {"confirmMode", Kind::Boolean, true},
        {"paymentProvider", Kind::Integer, 64},
    };
    return table;
}

const QStringList &keyNames() {
    // Derived from knownKeys() once, on first use, so the names used for lookups and suggestions
    // cannot drift from the table.
    static const QStringList names = [] {
        QStringList all;
        for (const KnownKey &known : knownKeys())
            all << known.name;
        return all;
    }();
    return names;
}

// Parsed keys join section and name with a colon: timeout under [Main] is stored as
// "Main:timeout".
const QString kMainPrefix = "Main:";

QString defaultText(const QJsonValue &value) {
    // The type has to be tested first, because QJsonValue::toString() gives an empty string for a
    // boolean or a number.
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

bool isLoopback(const QString &host) {
    return host.compare("localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Good for one run() only, since the steps append to check and a second run would duplicate its
// settings and warnings.
class Checker {
public:
    explicit Checker(const SettingsFile &file) { check.file = file; }

    SettingsCheck run() {
        checkFile();
        for (const KnownKey &known : knownKeys())
            check.settings << readSetting(known);
        checkOtherKeys();
        checkEmpty({"secretKey", "merchantUserId", "serviceId"});
        checkUrl();
        checkConfirmMode();
        return check;
    }

private:
    void warn(const QString &kind, const QString &text) {
        check.warnings << SettingsWarning{kind, text};
    }

    // Adds at most one warning about why nothing could be read, and separately one about
    // permissions. The first two cases return early because without a file there is no mode to
    // judge.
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
        // The order matters: a file that is irregular or too large is never opened, so readable is
        // false for it too, and testing that first would hide the real reason.
        if (!file.regularFile)
            warn("notRegularFile", "it is not a regular file: no settings are read from it");
        else if (file.tooLarge)
            warn("tooLarge", QString("it is larger than %1 bytes: no settings are read from it")
                                 .arg(Config::maxFileBytes));
        else if (!file.readable)
            warn("unreadable", "this user cannot read it; run pos-host config as the till's user "
                               "to see the settings in it");
        // Octal 044 is the read bit of group and of others. Mode 0640 leaves 040 and warns; 0600
        // leaves 0 and does not.
        if (file.mode & 044)
            warn("readableByOthers",
                 QString("group or others can read it, and it holds the secret key: chmod 600 %1")
                     .arg(file.path));
    }

    // Begins with the default and replaces it only when the file's text converts. An absent key
    // keeps the default silently, while a bad value keeps it with a warning from convert();
    // fromFile stays false in both cases.
    CheckedSetting readSetting(const KnownKey &known) {
        CheckedSetting setting{known.name, known.defaultValue, known.name == "secretKey", false};
        const auto found = check.file.values.constFind(kMainPrefix + known.name);
        if (found != check.file.values.constEnd()) {
            const std::optional<QJsonValue> value = convert(known, *found);
            if (value) {
                setting.value = *value;
                setting.fromFile = true;
            }
        }
        // Only the length of the secret goes into the setting, so a report built from it cannot
        // print the key. checkEmpty() relies on this number.
        if (setting.secret)
            setting.value = setting.value.toString().size();
        return setting;
    }

    // Returns nothing after warning when the text does not parse. Text keys return before the
    // warning, which quotes the value, so the secret key is never quoted there.
    std::optional<QJsonValue> convert(const KnownKey &known, const QString &text) {
        if (known.kind == Kind::Text)
            return QJsonValue(text);
        if (known.kind == Kind::Integer) {
            int number = 0;
            if (config::parseInt(text, &number))
                return QJsonValue(number);
        } else {
            bool flag = false;
            if (config::parseBool(text, &flag))
                return QJsonValue(flag);
        }
        const QString expected =
            known.kind == Kind::Integer ? "a whole number" : "true or false (1/0, yes/no, on/off)";
        // Passing all strings to one arg() call substitutes them in a single pass, so a "%2"
        // inside the file's text is not taken for a placeholder.
        warn("defaultUsed", QString("%1=%2 is not %3: the plugin uses the default %4")
                                .arg(known.name, text, expected, defaultText(known.defaultValue)));
        return std::nullopt;
    }

    // Keys the plugin never reads: unknown names in [Main], and whole other
    // sections, each named once. Linear in the keys: a file may hold
    // thousands of sections.
    void checkOtherKeys() {
        QStringList keys = check.file.values.keys();
        // Sorting makes the order of the warnings independent of how the parsed values are stored.
        std::sort(keys.begin(), keys.end());
        QStringList otherSections;
        QSet<QString> named;
        bool anyInMain = false;
        for (const QString &key : keys) {
            if (!key.startsWith(kMainPrefix)) {
                // The comparison is case-sensitive, so "main:timeout" lands here as section
                // "main". A key with nothing before its colon gives the empty section.
                const QString section = key.section(':', 0, 0);
                if (!named.contains(section)) {
                    named.insert(section);
                    otherSections << section;
                }
                continue;
            }
            // Set before the name is checked, so a [Main] that holds only unknown keys is not also
            // reported as missing.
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
        // Only for a file that was really read; otherwise checkFile() has already explained why
        // there are no settings.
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
        const bool nearMain = !nearestName(section, {"Main"}).isEmpty();
        warn("otherSection", QString("section [%1] is not read by the plugin, which reads [Main] "
                                     "only%2")
                                 .arg(section, nearMain ? "; did you mean [Main]?" : ""));
    }

    // The key must be one from knownKeys() and run() must have filled check.settings, because the
    // search result is dereferenced directly. The reference stays valid during the later checks,
    // which add only warnings.
    const CheckedSetting &setting(const QString &key) const {
        return *std::find_if(check.settings.cbegin(), check.settings.cend(),
                             [&](const CheckedSetting &s) { return s.key == key; });
    }

    void checkEmpty(const QStringList &keys) {
        for (const QString &key : keys) {
            const CheckedSetting &value = setting(key);
            // A secret setting holds a length by now, so empty means 0 there and an empty string
            // elsewhere. Keys absent from the file are caught too, as their defaults are empty.
            const bool empty =
                value.secret ? value.value.toInt() == 0 : value.value.toString().isEmpty();
            if (empty)
                warn(
                    "emptyValue",
                    QString("%1 is empty: the service will refuse the plugin's requests").arg(key));
        }
    }

    void checkUrl() {
        // Parsed as the plugin parses it.
        const QUrl url(setting("url").value.toString(), QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        // The host test catches text without a scheme: "till.example" parses as a bare path with
        // no host. Returning here keeps the plain-http check to addresses that have a host.
        if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
            warn("urlScheme", "url is not an http:// or https:// address");
            return;
        }
        if (scheme == "http" && !isLoopback(url.host()))
            warn("plainHttp", QString("url goes over plain http:// to %1, which is not this "
                                      "machine: tokens and signed requests travel unencrypted; "
                                      "use https://")
                                  .arg(url.host()));
    }

    // Safe only with care: the service holds one confirmation mode per service
    // id, and a till whose mode differs leaves another till's payments
    // unconfirmed.
    void checkConfirmMode() {
        if (setting("confirmMode").value.toBool())
            return;
        warn("confirmModeOff",
             QString("confirmMode is false: payments are final at once, so a lost reply to a "
                     "payment can leave a charge with no sale; and the service keeps one "
                     "confirmation mode per service id, so every till of service id %1 must use "
                     "the same mode")
                 .arg(setting("serviceId").value.toString()));
    }

    SettingsCheck check;
};

} // namespace

SettingsCheck checkSettings(const SettingsFile &file) {
    return Checker(file).run();
}

} // namespace poshost
