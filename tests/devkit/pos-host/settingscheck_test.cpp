/*
 * Tests the settings check directly, without starting pos-host. A test writes a file below a
 * temporary root, readSettingsFile turns it into facts and raw values, and checkSettings makes the
 * list of settings and warnings from them; addJournalCheck adds what is wrong with the journal's
 * folder. The same result is then rendered by settingsText and settingsJson, so many tests look at
 * both. Tables cover single mistakes, local addresses, control characters and the states of the
 * journal folder.
 */
#include "clickpasssettings.h"
#include "config.h"
#include "jsonoutput.h"
#include "rowname.h"
#include "settingscheck.h"
#include "settingsreport.h"
#include "tillroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace poshost;

namespace {

// Sets all seven known keys and causes no warning. It ends with a line break inside [Main], so a
// line appended by a test belongs to that section, and a repeated key replaces the value given
// here: with timeout=ten added, the 15 no longer counts.
const char *const kGoodFile = "[Main]\n"
                              "url=https://pay.example/v2/merchant/\n"
                              "timeout=15\n"
                              "secretKey=KEY-VALUE-0123456\n"
                              "merchantUserId=1001\n"
                              "serviceId=77\n"
                              "confirmMode=on\n"
                              "paymentProvider=12\n";

// A till store root whose settings file is written by the test.
class CheckedRoot : public TillRoot {
public:
    // The default mode 0600 keeps the file's permissions from adding a warning. ASSERT_TRUE leaves
    // only this function, so the calling test continues after a failed write.
    void write(const QByteArray &content, mode_t mode = 0600) const {
        ASSERT_TRUE(writeSettingsText(content, mode));
    }

    // The file is read anew at each call, so changes have to be made before it. The journal's
    // folder is not looked at here.
    SettingsCheck check() const { return checkSettings(readSettingsFile(path())); }
    // As pos-host config makes it: the settings and the journal's folder.
    SettingsCheck configCheck() const {
        // The journal's warnings are added to the same list, so the helpers below see both sorts
        // together.
        SettingsCheck check = this->check();
        addJournalCheck(check, checkJournalFolder(path()));
        return check;
    }
};

// A set drops order and repetition: three empty keys still give one emptyValue. Tests that care
// about number or order read the list itself.
QSet<QString> kinds(const SettingsCheck &check) {
    QSet<QString> found;
    for (const SettingsWarning &warning : check.warnings)
        found.insert(warning.kind);
    return found;
}

// All texts in one string, for searching and for the message of a failed check.
QString allWarnings(const SettingsCheck &check) {
    QStringList texts;
    for (const SettingsWarning &warning : check.warnings)
        texts << warning.text;
    return texts.join('\n');
}

// The result refers into the given check, which must therefore outlive it; passing a temporary is
// fine only within the one expression.
const CheckedSetting &setting(const SettingsCheck &check, const QString &key) {
    for (const CheckedSetting &candidate : check.settings) {
        if (candidate.key == key)
            return candidate;
    }
    // A static stand-by gives the reference something valid to point to when the key is not found.
    // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in a
    // function that has one.
    static const CheckedSetting none;
    ADD_FAILURE() << "no setting " << key.toStdString();
    return none;
}

TEST(SettingsCheck, AGoodFileGivesItsValuesAndNoWarning) {
    CheckedRoot root;
    root.write(kGoodFile);

    const SettingsCheck check = root.check();

    EXPECT_TRUE(check.warnings.isEmpty()) << allWarnings(check).toStdString();
    EXPECT_EQ(check.file.path, root.settingsPath());
    EXPECT_TRUE(check.file.exists);
    EXPECT_TRUE(check.file.regularFile);
    // The mode holds the permission bits alone, without the file type that stat delivers along
    // with them.
    EXPECT_EQ(check.file.mode, 0600);
    QStringList keys;
    for (const CheckedSetting &one : check.settings) {
        keys << one.key;
        EXPECT_TRUE(one.fromFile) << one.key.toStdString();
    }
    // The order is that of the check, not of the file: there url comes before timeout.
    EXPECT_EQ(keys, QStringList({"timeout", "url", "secretKey", "merchantUserId", "serviceId",
                                 "confirmMode", "paymentProvider"}));
    EXPECT_EQ(setting(check, "timeout").value, 15);
    EXPECT_EQ(setting(check, "url").value, "https://pay.example/v2/merchant/");
    EXPECT_EQ(setting(check, "merchantUserId").value, "1001");
    EXPECT_EQ(setting(check, "serviceId").value, "77");
    // The file says "on", which is read as true.
    EXPECT_EQ(setting(check, "confirmMode").value, true);
    EXPECT_EQ(setting(check, "paymentProvider").value, 12);
}

TEST(SettingsCheck, TheSecretKeyIsKeptAsItsLengthOnly) {
    CheckedRoot root;
    root.write(kGoodFile);

    const SettingsCheck check = root.check();

    const CheckedSetting &secret = setting(check, "secretKey");
    EXPECT_TRUE(secret.secret);
    // The value kept for a secret is its length: KEY-VALUE-0123456 has 17 characters.
    EXPECT_EQ(secret.value, 17);
    const QString text = settingsText(check);
    const QByteArray json = QJsonDocument(settingsJson(check)).toJson();
    EXPECT_TRUE(text.contains("secretKey        file     set, 17 characters"))
        << text.toStdString();
    // Both forms of the report are searched, since each builds its own output from the check.
    EXPECT_FALSE(text.contains("KEY-VALUE"));
    EXPECT_FALSE(json.contains("KEY-VALUE"));
}

TEST(SettingsCheck, NoFileGivesTheDefaults) {
    CheckedRoot root;

    const SettingsCheck check = root.check();

    EXPECT_FALSE(check.file.exists);
    // The empty values follow from the missing file: the secret key and the two ids have no
    // default to fall back on.
    EXPECT_EQ(kinds(check), QSet<QString>({"missingFile", "emptyValue"}));
    for (const CheckedSetting &one : check.settings)
        EXPECT_FALSE(one.fromFile) << one.key.toStdString();
    EXPECT_EQ(setting(check, "timeout").value, 10);
    // The default address uses plain http, yet it gives no warning because it stays on this
    // machine.
    EXPECT_EQ(setting(check, "url").value, "http://127.0.0.1");
    // For the secret key, 0 means a length of zero, that is, no key.
    EXPECT_EQ(setting(check, "secretKey").value, 0);
    EXPECT_EQ(setting(check, "serviceId").value, "");
    EXPECT_EQ(setting(check, "confirmMode").value, true);
    EXPECT_EQ(setting(check, "paymentProvider").value, 64);
}

TEST(SettingsCheck, AFileOthersCanReadIsToldToBeMadePrivate) {
    CheckedRoot root;
    root.write(kGoodFile, 0644);

    const SettingsCheck check = root.check();

    EXPECT_EQ(check.file.mode, 0644);
    EXPECT_EQ(kinds(check), QSet<QString>({"readableByOthers"}));
    // The advice is a command that can be copied, with the full path in it.
    EXPECT_TRUE(allWarnings(check).contains("chmod 600 " + root.settingsPath()));
}

TEST(SettingsCheck, APipeInPlaceOfTheFileIsNeverOpened) {
    CheckedRoot root;
    // The folder has to be made here, as no settings file is written that would bring it along.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root.settingsPath()).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.settingsPath()).constData(), 0600), 0);

    const SettingsCheck check = root.check(); // opening it would wait for a writer

    EXPECT_TRUE(check.file.exists);
    // The kind of file must be found out from its metadata, before anything is opened.
    EXPECT_FALSE(check.file.regularFile);
    EXPECT_TRUE(kinds(check).contains("notRegularFile"));
}

// As the store does: a file over its bound is read as absent, and never whole.
TEST(SettingsCheck, AFileOverTheStoresBoundIsNotRead) {
    CheckedRoot root;
    root.write(kGoodFile);
    // resize only lengthens the file to one byte over the bound: the good settings still stand at
    // its beginning. Reading just a part would therefore show up as values below.
    ASSERT_TRUE(QFile::resize(root.settingsPath(), Config::maxFileBytes + 1));

    const SettingsCheck check = root.check();

    EXPECT_TRUE(check.file.regularFile);
    EXPECT_TRUE(check.file.values.isEmpty());
    // Since nothing is read, the keys take their defaults, and those without one are reported as
    // empty.
    EXPECT_EQ(kinds(check), QSet<QString>({"tooLarge", "emptyValue"}));
    EXPECT_EQ(setting(check, "serviceId").fromFile, false);
    // Too large, but readable: the size is the one reason it is not read.
    EXPECT_TRUE(check.file.readable);
    const QString text = settingsText(check);
    // The file itself is described as usual, mode included; only the size is given as the reason
    // for not reading it.
    EXPECT_TRUE(text.contains("  regular file, mode 0600, larger than 1048576 bytes: not read\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("not readable")) << text.toStdString();
    EXPECT_EQ(settingsJson(check).value("file").toObject().value("tooLarge"), true);
}

// A loop is there but leads nowhere: neither "does not exist" nor a mode.
TEST(SettingsCheck, ALoopOfSymbolicLinksIsToldAsSuch) {
    CheckedRoot root;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root.settingsPath()).path()));
    const QByteArray path = QFile::encodeName(root.settingsPath());
    // The link names itself as its target, so following it can never reach a file.
    ASSERT_EQ(::symlink(path.constData(), path.constData()), 0);

    const SettingsCheck check = root.check();

    EXPECT_EQ(check.file.lookupError, "a loop of symbolic links");
    // The loop gets a warning kind of its own and not missingFile, because creating the file would
    // not help while the link is there.
    EXPECT_EQ(kinds(check), QSet<QString>({"unreachableFile", "emptyValue"}));
    EXPECT_TRUE(allWarnings(check).contains("it cannot be reached (a loop of symbolic links): no "
                                            "settings are read from it"));
    const QString text = settingsText(check);
    EXPECT_TRUE(text.contains("\n  cannot be reached: a loop of symbolic links\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("does not exist")) << text.toStdString();
    const QJsonObject file = settingsJson(check).value("file").toObject();
    EXPECT_EQ(file.value("lookupError"), "a loop of symbolic links");
    // exists is true because the link is there, while the mode is null: there is no file behind it
    // whose permissions could be shown.
    EXPECT_EQ(file.value("exists"), true);
    EXPECT_TRUE(file.value("mode").isNull());
}

// Linked to a file that is not there: the settings file does not exist.
TEST(SettingsCheck, ALinkToNothingIsAMissingFile) {
    CheckedRoot root;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root.settingsPath()).path()));
    // This name is never created, so the link is left dangling.
    const QByteArray target = QFile::encodeName(root.filePath("nowhere.conf"));
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(root.settingsPath()).constData()), 0);

    const SettingsCheck check = root.check();

    // Unlike a loop, a missing target is not a lookup error; it is treated just as if there were
    // no settings file.
    EXPECT_TRUE(check.file.lookupError.isEmpty());
    EXPECT_EQ(kinds(check), QSet<QString>({"missingFile", "emptyValue"}));
}

TEST(SettingsCheck, TheFileIsLookedForBelowTheRoot) {
    CheckedRoot root;
    // A slash at the end of the root must not be doubled in the path.
    const SettingsFile file = readSettingsFile(root.path() + "/");
    EXPECT_EQ(file.path, root.settingsPath());
    // With the root of the file system itself, the path begins with a single slash.
    EXPECT_EQ(readSettingsFile("/").path, "/tillstore/cash/paysystems/clickpass/clickpass.conf");
}

// One mistake, the kind of warning it must cause, and a part of its text.
struct MistakeCase {
    const char *name;
    const char *content; // written after a complete, correct [Main]
    const char *kind;
    const char *textPart;
};

void PrintTo(const MistakeCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class SettingsMistake : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(SettingsMistake, IsTheOneWarning) {
    CheckedRoot root;
    // The added lines come last, so a repeated key takes effect over the correct one before it,
    // and a new section header leaves [Main] intact.
    root.write(QByteArray(kGoodFile) + GetParam().content);

    const SettingsCheck check = root.check();

    // There must be one warning and no second one drawn in by the same mistake. The assertion also
    // guards first(), which must not be called on an empty list.
    ASSERT_EQ(check.warnings.size(), 1) << allWarnings(check).toStdString();
    EXPECT_EQ(check.warnings.first().kind, GetParam().kind);
    EXPECT_TRUE(check.warnings.first().text.contains(GetParam().textPart))
        << check.warnings.first().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMistake,
    ::testing::Values(
        MistakeCase{"keyInWrongCase", "servicEid=78\n", "unknownKey",
                    "unknown key servicEid in [Main], not read by the plugin; did you mean "
                    "serviceId?"},
        MistakeCase{"keyFarFromAny", "colour=red\n", "unknownKey",
                    "unknown key colour in [Main], not read by the plugin"},
        MistakeCase{"wordForTimeout", "timeout=ten\n", "defaultUsed",
                    "timeout=ten is not a whole number: the plugin uses the default 10"},
        MistakeCase{"fractionForProvider", "paymentProvider=1.5\n", "defaultUsed",
                    "the default 64"},
        MistakeCase{"maybeForConfirmMode", "confirmMode=maybe\n", "defaultUsed",
                    "confirmMode=maybe is not true or false"},
        MistakeCase{"confirmModeOff", "confirmMode=off\n", "confirmModeOff",
                    "confirmMode is false: payments are final at once, so a lost reply to a "
                    "payment can leave a charge with no sale"},
        MistakeCase{"confirmModeZero", "confirmMode=0\n", "confirmModeOff",
                    "every till of service id 77 must use the same mode"},
        MistakeCase{"emptyMerchant", "merchantUserId=\n", "emptyValue", "merchantUserId is empty"},
        MistakeCase{"emptySecret", "secretKey=\n", "emptyValue", "secretKey is empty"},
        MistakeCase{"ftpUrl", "url=ftp://pay.example/\n", "urlScheme",
                    "not an http:// or https:// address"},
        MistakeCase{"urlWithoutScheme", "url=pay.example/v2/\n", "urlScheme", "http://"},
        MistakeCase{"emptyUrl", "url=\n", "urlScheme", "http://"},
        MistakeCase{"plainHttpToAnotherHost", "url=http://10.0.0.5/v2/\n", "plainHttp",
                    "plain http:// to 10.0.0.5"},
        MistakeCase{"plainHttpToANamedHost", "url=HTTP://pay.example/\n", "plainHttp",
                    "use https://"},
        MistakeCase{"otherSection", "[Extra]\nurl=https://other.example/\n", "otherSection",
                    "section [Extra] is not read by the plugin, which reads [Main] only"}),
    RowName());

// Addresses with plain http whose host is this machine, where no warning is wanted.
struct LoopbackCase {
    const char *name;
    const char *url;
};

void PrintTo(const LoopbackCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class PlainHttpToThisMachine : public ::testing::TestWithParam<LoopbackCase> {};

TEST_P(PlainHttpToThisMachine, IsFine) {
    CheckedRoot root;
    // The line replaces the https address of the good file, being the later of the two.
    root.write(QByteArray(kGoodFile) + "url=" + GetParam().url + "\n");

    const SettingsCheck check = root.check();

    EXPECT_TRUE(check.warnings.isEmpty()) << allWarnings(check).toStdString();
    // The address must be reported exactly as written, including a space or a lone percent sign.
    EXPECT_EQ(setting(check, "url").value, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, PlainHttpToThisMachine,
    ::testing::Values(LoopbackCase{"ipv4", "http://127.0.0.1:8080/v2/"},
                      LoopbackCase{"ipv4Other", "http://127.1.2.3/"},
                      LoopbackCase{"ipv6", "http://[::1]:9000/"},
                      LoopbackCase{"name", "http://localhost/v2/"},
                      LoopbackCase{"spaceInPath", "http://127.0.0.1:8080/v2/mer chant/"},
                      LoopbackCase{"strayPercentInPath", "http://127.0.0.1/v2/100%/"}),
    RowName());

TEST(SettingsCheck, SettingsOutsideMainAreNamedAndMainIsSuggested) {
    CheckedRoot root;
    // timeout stands before any header, and [main] differs from [Main] in case, so neither line is
    // read by the plugin.
    root.write("timeout=5\n[main]\nsecretKey=KEY-VALUE-0123456\n");

    const SettingsCheck check = root.check();

    // With no [Main] at all, the keys that have no default are reported as empty too.
    EXPECT_EQ(kinds(check), QSet<QString>({"otherSection", "noMainSection", "emptyValue"}));
    const QString warnings = allWarnings(check);
    EXPECT_TRUE(warnings.contains("keys before the first section header are not read"));
    EXPECT_TRUE(warnings.contains("section [main] is not read by the plugin, which reads [Main] "
                                  "only; did you mean [Main]?"));
    EXPECT_TRUE(warnings.contains("no settings under [Main]"));
    // The secret key stands in a section that is not read, and its value must not be quoted in the
    // warnings either.
    EXPECT_FALSE(warnings.contains("KEY-VALUE"));
    // The 5 from the file is ignored, so the source is not the file.
    EXPECT_FALSE(setting(check, "timeout").fromFile);
    EXPECT_EQ(setting(check, "secretKey").value, 0);
}

// The usual slip: the key's name in the wrong case leaves the key empty.
TEST(SettingsCheck, AMisspelledSecretKeyIsNamedButNeverItsValue) {
    CheckedRoot root;
    QByteArray content = kGoodFile;
    // Only the name changes; the value stays in the file, now under a key that is unknown.
    content.replace("secretKey=", "secretkey=");
    root.write(content);

    const SettingsCheck check = root.check();

    // The one slip is told from both sides: the key that is not known, and the setting that is
    // empty as a result.
    EXPECT_EQ(kinds(check), QSet<QString>({"unknownKey", "emptyValue"}));
    const QString warnings = allWarnings(check);
    EXPECT_TRUE(warnings.contains("unknown key secretkey in [Main], not read by the plugin; did "
                                  "you mean secretKey?"));
    EXPECT_TRUE(warnings.contains("secretKey is empty"));
    // For an unknown key the reports give the name alone, because its value may be a secret, as it
    // is here.
    EXPECT_FALSE(settingsText(check).contains("KEY-VALUE"));
    EXPECT_FALSE(QJsonDocument(settingsJson(check)).toJson().contains("KEY-VALUE"));
}

TEST(SettingsReport, JsonHasTheFileTheSettingsAndTheWarnings) {
    CheckedRoot root;
    root.write("[Main]\ntimeout=ten\n", 0640);

    const QJsonObject json = settingsJson(root.check());

    // The whole object is compared, so the set of members is fixed as well. lookupError is null
    // when there was none, and the mode is a string of octal digits, since JSON has no octal
    // numbers.
    EXPECT_EQ(json.value("file"), QJsonObject({{"path", root.settingsPath()},
                                               {"lookupError", QJsonValue()},
                                               {"exists", true},
                                               {"regularFile", true},
                                               {"readable", true},
                                               {"tooLarge", false},
                                               {"mode", "0640"}}));
    const QJsonArray settings = json.value("settings").toArray();
    ASSERT_EQ(settings.size(), 7);
    // The file does contain a timeout, but "ten" is unusable: the source tells where the shown
    // value comes from, not whether the key is present.
    EXPECT_EQ(settings.at(0),
              QJsonObject({{"key", "timeout"}, {"value", 10}, {"source", "default"}}));
    // A secret has set and length where the other settings have a value.
    EXPECT_EQ(
        settings.at(2),
        QJsonObject({{"key", "secretKey"}, {"set", false}, {"length", 0}, {"source", "default"}}));
    EXPECT_EQ(settings.at(5),
              QJsonObject({{"key", "confirmMode"}, {"value", true}, {"source", "default"}}));
    QStringList warningKinds;
    for (const QJsonValue &warning : json.value("warnings").toArray())
        warningKinds << warning.toObject().value("kind").toString();
    // emptyValue comes three times, for secretKey, merchantUserId and serviceId. The list is
    // compared here because kinds() would merge them into one.
    EXPECT_EQ(warningKinds, QStringList({"readableByOthers", "defaultUsed", "emptyValue",
                                         "emptyValue", "emptyValue"}));
    EXPECT_EQ(json.value("ok"), false);
}

TEST(SettingsReport, TextShowsEachSettingItsSourceAndTheWarnings) {
    CheckedRoot root;
    // secretKey and serviceId are left out, so together with the bad timeout there are three
    // warnings.
    root.write("[Main]\nurl=https://pay.example/\ntimeout=ten\nmerchantUserId=1001\n");

    // With its folder in place the journal adds no warning, which keeps the count below at three.
    ASSERT_TRUE(QDir().mkpath(root.journalPath()));
    const QString text = settingsText(root.configCheck());

    EXPECT_TRUE(text.startsWith("Settings file: " + root.settingsPath() +
                                "\n  regular file, mode 0600\n\n"))
        << text.toStdString();
    // The columns are fixed: the key is padded to 17 characters, two more than the longest name,
    // paymentProvider, and the source to 9. A change of width breaks these comparisons.
    EXPECT_TRUE(text.contains("\n  timeout          default  10\n"));
    EXPECT_TRUE(text.contains("\n  url              file     https://pay.example/\n"));
    EXPECT_TRUE(text.contains("\n  secretKey        default  empty\n"));
    EXPECT_TRUE(text.contains("\n  merchantUserId   file     1001\n"));
    // An ordinary empty value is shown in brackets, to tell it from a value that reads "empty";
    // the secret key has no such doubt, as its value is never shown.
    EXPECT_TRUE(text.contains("\n  serviceId        default  (empty)\n"));
    EXPECT_TRUE(text.contains("\nWarnings (3):\n  - timeout=ten is not a whole number"));
}

// What a terminal would act on: C0 but the line break, DEL, C1, U+2028,
// U+2029; and what reorders or hides text: Unicode's format characters.
bool holdsRawControl(const QString &text) {
    // toUcs4 joins surrogate pairs. A character above U+FFFF, such as the tag U+E0061, is thus
    // judged by its own category and not as two halves that would pass.
    for (const uint u : text.toUcs4()) {
        if ((u < 0x20 && u != '\n') || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 ||
            QChar::category(u) == QChar::Other_Format)
            return true;
    }
    // Ordinary line breaks are let through because the text report consists of many lines.
    return false;
}

// Every string in a JSON value, however deep.
QStringList stringsIn(const QJsonValue &value) {
    // A string ends the recursion. Numbers, booleans and null match no branch and give an empty
    // list.
    if (value.isString())
        return {value.toString()};
    QStringList found;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            found << stringsIn(item);
    }
    if (value.isObject()) {
        // The loop runs over the values of the object; the member names are not collected.
        for (const QJsonValue &member : value.toObject())
            found << stringsIn(member);
    }
    return found;
}

// The same character is looked for in two forms: spelled out in the text report, and unchanged in
// the JSON once that has been parsed.
struct ControlCase {
    const char *name;
    const char *content; // written after a complete, correct [Main]
    const char *shown;   // in the text, escaped
    const char *raw;     // in a string of the JSON, as it was
};

void PrintTo(const ControlCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class ControlInTheFile : public ::testing::TestWithParam<ControlCase> {};

// A key named k ESC [8m would hide the rest of the screen, a CR in a value
// paint a row over the one before: the text shows them escaped, the JSON
// holds them as \u escapes and gives them back exactly.
TEST_P(ControlInTheFile, IsShownEscaped) {
    CheckedRoot root;
    root.write(QByteArray(kGoodFile) + GetParam().content);
    const SettingsCheck check = root.check();

    const QString text = settingsText(check);
    // No raw character may be left anywhere in the report, not only at the place where the escaped
    // form is expected.
    EXPECT_FALSE(holdsRawControl(text)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().shown))) << text.toStdString();

    const QByteArray json = toJsonLine(settingsJson(check));
    // JSON itself demands escapes only for the characters below U+0020, quotes and backslashes.
    // DEL, the C1 range and the format characters would be valid unescaped, so this check asks for
    // more than a correct JSON text.
    EXPECT_FALSE(holdsRawControl(QString::fromUtf8(json.chopped(1)))) << json.toStdString();
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(json, &error).object();
    // The escapes must be valid JSON: a \x1b as in the text report would make the parser fail
    // here.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    const QStringList strings = stringsIn(parsed);
    const QString raw = QString::fromUtf8(GetParam().raw);
    // It does not matter which string holds the character, as a value may show up in a setting and
    // a key or section in a warning.
    EXPECT_TRUE(std::any_of(strings.cbegin(), strings.cend(), [&](const QString &one) {
        return one.contains(raw);
    })) << json.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ControlInTheFile,
    ::testing::Values(ControlCase{"escapeInAKey", "k\x1b[8m=1\n", "unknown key k\\x1b[8m in [Main]",
                                  "unknown key k\x1b[8m in"},
                      ControlCase{"escapeInASection", "[s\x1b[2J]\nk=1\n", "section [s\\x1b[2J]",
                                  "section [s\x1b[2J]"},
                      ControlCase{"carriageReturnInAValue", "merchantUserId=1001\rFAKE ROW\n",
                                  "merchantUserId   file     1001\\rFAKE ROW", "1001\rFAKE ROW"},
                      ControlCase{"tabInAValue", "serviceId=7\t7\n", "7\\t7", "7\t7"},
                      ControlCase{"deleteInAValue", "timeout=1\x7f\n",
                                  "timeout=1\\x7f is not a whole number", "timeout=1\x7f is"},
                      ControlCase{"nextLineInAValue", "merchantUserId=1001\u0085x\n",
                                  "1001\\u0085x", "1001\u0085x"},
                      ControlCase{"controlSequenceIntroducerInAValue",
                                  "merchantUserId=1001\u009b2J\n", "1001\\u009b2J", "1001\u009b2J"},
                      ControlCase{"lineSeparatorInAValue", "merchantUserId=1001\u2028x\n",
                                  "1001\\u2028x", "1001\u2028x"},
                      ControlCase{"rightToLeftOverrideInAValue", "merchantUserId=\u202e1001\n",
                                  "\\u202e1001", "\u202e1001"},
                      ControlCase{"isolateInAKey", "k\u2066x\u2069=1\n",
                                  "unknown key k\\u2066x\\u2069 in [Main]",
                                  "unknown key k\u2066x\u2069 in"},
                      ControlCase{"tagInAValue", "serviceId=7\xf3\xa0\x81\xa1\n", "7\\U000e0061",
                                  "7\xf3\xa0\x81\xa1"}),
    RowName());

TEST(SettingsReport, TextSaysWhenAllIsWell) {
    CheckedRoot root;
    root.write(kGoodFile);

    ASSERT_TRUE(QDir().mkpath(root.journalPath()));
    const QString text = settingsText(root.configCheck());
    // paymentProvider is the last row, and an empty line separates the settings from what follows.
    EXPECT_TRUE(text.contains("\n  paymentProvider  file     12\n\n")) << text.toStdString();
    // The journal has its own part after the settings, and the verdict comes last.
    EXPECT_TRUE(
        text.endsWith("\nPayment journal: " + root.journalPath() + "\n  usable\n\nNo warnings.\n"))
        << text.toStdString();
}

// What the plugin would meet in the journal's folder, for the host's user.
struct JournalFolderCase {
    const char *name;
    // Selects what the test puts in place of the journal's folder.
    const char *state;
    const char *warning; // kind, empty when none
};

// A missing folder is acceptable as long as its parent is there and writable; without the parent
// it is not. In the last row the folder itself is fine and only the journal in it has too open a
// mode, which gives a different kind of warning.
const JournalFolderCase journalFolders[] = {
    {"private", "private", ""},
    {"missingWithAWritableParent", "missing", ""},
    {"missingWithoutItsParent", "noParent", "journalUnusable"},
    {"symlinked", "symlink", "journalUnusable"},
    {"aFile", "file", "journalUnusable"},
    {"writableByOthers", "othersWrite", "journalUnusable"},
    {"journalOpenToOthers", "journalOpen", "journalFile"},
};

class JournalFolderCheck : public ::testing::TestWithParam<JournalFolderCase> {};

TEST_P(JournalFolderCheck, WarnsWhereThePluginWouldGoWithoutIt) {
    CheckedRoot root;
    const QString state = GetParam().state;
    const QByteArray folder = QFile::encodeName(root.journalPath());
    // Writing the settings file also creates the folder in which the journal's folder is to be
    // made. Leaving it out is what makes the noParent state, and the mkdir and symlink calls below
    // depend on it.
    if (state != "noParent") {
        root.write(kGoodFile);
    }
    if (state == "private" || state == "othersWrite" || state == "journalOpen") {
        ASSERT_EQ(::mkdir(folder.constData(), state == "othersWrite" ? 0777 : 0700), 0);
    }
    if (state == "othersWrite") {
        // mkdir takes the umask off the mode, so 0777 usually becomes 0755. chmod sets the write
        // bits for certain.
        ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    }
    if (state == "journalOpen") {
        // mid(1) drops the leading slash of the folder constant, as writeFile takes a name below
        // the root. Mode 0644 is the fault here: others can read the journal.
        ASSERT_FALSE(
            root.writeFile(QString::fromLatin1(clickpass::settings::kJournalFolder).mid(1) +
                               "/journal",
                           "clickpass-journal 1\n", 0644)
                .isEmpty());
    }
    if (state == "symlink") {
        // The target is an existing folder, so the link is refused for being a link and not for
        // leading nowhere.
        ASSERT_EQ(::symlink(QFile::encodeName(root.path()).constData(), folder.constData()), 0);
    }
    if (state == "file") {
        ASSERT_FALSE(
            root.writeFile(QString::fromLatin1(clickpass::settings::kJournalFolder).mid(1), "x")
                .isEmpty());
    }

    const SettingsCheck check = root.configCheck();
    const QSet<QString> found = kinds(check);
    const QString expected = GetParam().warning;
    // Comparing with the expectation checks both directions: the warning appears where it should
    // and is absent in the other rows. Further warnings, such as the missing settings file of
    // noParent, do not disturb this.
    EXPECT_EQ(found.contains("journalUnusable"), expected == "journalUnusable")
        << allWarnings(check).toStdString();
    EXPECT_EQ(found.contains("journalFile"), expected == "journalFile")
        << allWarnings(check).toStdString();
    // A journal open to others is warned about but leaves the folder usable; only journalUnusable
    // turns this to false.
    EXPECT_EQ(settingsJson(check).value("journal").toObject().value("usable").toBool(),
              expected != "journalUnusable");
}

INSTANTIATE_TEST_SUITE_P(States, JournalFolderCheck, ::testing::ValuesIn(journalFolders),
                         RowName());

// With four files set aside the plugin sets no more aside: the check says so
// with three, it does not.
TEST(JournalFolderCheck, WarnsWhenEverySetAsideNameIsTaken) {
    CheckedRoot root;
    root.write(kGoodFile);
    ASSERT_TRUE(QDir().mkpath(root.journalPath()));
    const QString folder = QString::fromLatin1(clickpass::settings::kJournalFolder).mid(1);
    for (int number = 1; number <= 4; ++number) {
        // The check runs before the file of this round is written, so it sees none, one, two and
        // three files in turn. The fourth is written last and makes the difference below.
        EXPECT_EQ(kinds(root.configCheck()).contains("journalSetAsideFull"), false) << number;
        ASSERT_FALSE(root.writeFile(folder + "/journal.bad." + QString::number(number), "x\n", 0600)
                         .isEmpty());
    }
    // The full set is compared: the lack of a free name is the only thing wrong.
    EXPECT_EQ(kinds(root.configCheck()), QSet<QString>{"journalSetAsideFull"});
}

// The plugin reverses a held payment only where it was charged; the check
// names the ones a person must reverse elsewhere, and only those.
TEST(JournalFolderCheck, NamesAHeldPaymentChargedAtAnotherService) {
    CheckedRoot root;
    root.write(kGoodFile);
    ASSERT_TRUE(QDir().mkpath(root.journalPath()));
    // The address is taken from the report itself, where url is the second setting. The first
    // payment thus matches the configured service exactly as the check sees it.
    const QString url = settingsJson(root.check())
                            .value("settings")
                            .toArray()
                            .at(1)
                            .toObject()
                            .value("value")
                            .toString();
    // This payment belongs to the configured service: service id 77 and the same address. The time
    // does not fit into 32 bits; as a double, the number type of JSON, it is held exactly.
    const QByteArray here = QJsonDocument(QJsonObject{{"id", "7101"},
                                                      {"sum", 2500},
                                                      {"cashbox", "K-07"},
                                                      {"time", 1766000000000.0},
                                                      {"service", "77"},
                                                      {"url", url}})
                                .toJson(QJsonDocument::Compact);
    // The journal starts with its header line, followed by one line per payment: the word payment
    // and a JSON object. 7102 names another service id and another address, while 7103 names
    // neither. Mode 0600 keeps the warning about an open journal out of the result.
    ASSERT_FALSE(
        root.writeFile(QString::fromLatin1(clickpass::settings::kJournalFolder).mid(1) + "/journal",
                       "clickpass-journal 1\npayment " + here +
                           "\npayment "
                           R"({"id":"7102","sum":1250,"cashbox":"K-08","time":1,)"
                           R"("service":"78","url":"https://elsewhere.example/api/"})"
                           "\npayment "
                           R"({"id":"7103","sum":1,"cashbox":"K-09","time":1})"
                           "\n",
                       0600)
            .isEmpty());
    const SettingsCheck check = root.configCheck();
    const QString warnings = allWarnings(check);
    EXPECT_EQ(kinds(check), QSet<QString>{"journalPaymentElsewhere"}) << warnings.toStdString();
    // The warning must give a person what is needed to find the payment: its id, the service and
    // address, and the sum, with 1250 minor units shown as 12.50.
    EXPECT_TRUE(warnings.contains("7102") && warnings.contains("12.50") &&
                warnings.contains("78") && warnings.contains("https://elsewhere.example/api/"))
        << warnings.toStdString();
    // 7101 can be reversed by the plugin itself, and 7103 does not say where it was charged, so
    // neither is reported as belonging elsewhere.
    EXPECT_FALSE(warnings.contains("7101") || warnings.contains("7103")) << warnings.toStdString();
    EXPECT_TRUE(settingsText(check).contains("7102"));
}

} // namespace
