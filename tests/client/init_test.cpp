#include "clickpasssettings.h"
#include "clientundertest.h"
#include "logcapture.h"
#include "rowname.h"
#include "tillsettings.h"

#include <QFile>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using clickpass::Interface;
using Level = Log4Qt::Level;

class Init : public TillSettingsTest {
protected:
    LogCapture capture;
};

using clickpass::settings::KeyId;

// Each key as the plugin has always had it, and the member init reads it into.
struct KeyCase {
    const char *name;
    KeyId id;
    const char *defaultShown; // the member without a settings file
    const char *value;        // in a file that holds this key alone
    const char *valueShown;   // the member then
    // Turns the member into text, so that numbers, a QUrl and strings compare the same way. The
    // lambdas in the table capture nothing, which lets them convert to this plain function
    // pointer.
    QString (*member)(const ClientUnderTest &);
};

QString modeShown(Interface::ConfirmModeState mode) {
    switch (mode) {
    case Interface::ConfirmModeOff:
        return QStringLiteral("off");
    case Interface::ConfirmModeOn:
        return QStringLiteral("on");
    case Interface::ConfirmModeNotSet:
        return QStringLiteral("not set");
    }
    return QString::number(mode);
}

const KeyCase keyCases[] = {
    {"timeout", KeyId::Timeout, "10", "25", "25",
     [](const ClientUnderTest &c) { return QString::number(c.timeout); }},
    {"url", KeyId::Url, "http://127.0.0.1", "https://pay.example.test:8443/v2",
     "https://pay.example.test:8443/v2", [](const ClientUnderTest &c) { return c.url.toString(); }},
    {"secretKey", KeyId::SecretKey, "", "file-secret", "file-secret",
     [](const ClientUnderTest &c) { return c.secretKey; }},
    {"merchantUserId", KeyId::MerchantUserId, "", "31337", "31337",
     [](const ClientUnderTest &c) { return c.merchantUserId; }},
    {"serviceId", KeyId::ServiceId, "", "4711", "4711",
     [](const ClientUnderTest &c) { return c.getServiceId(); }},
    {"confirmMode", KeyId::ConfirmMode, "on", "false", "off",
     [](const ClientUnderTest &c) { return modeShown(c.confirmMode); }},
    {"paymentProvider", KeyId::PaymentProvider, "64", "12", "12",
     [](const ClientUnderTest &c) { return QString::number(c.getPaymentProvider()); }},
};

// A file that holds each key of the table with its value.
QByteArray everyKeyFile() {
    QByteArray file = "[Main]\n";
    for (const KeyCase &row : keyCases)
        file += QByteArray(row.name) + '=' + row.value + '\n';
    return file;
}
const QByteArray everyKey = everyKeyFile();

TEST_F(Init, ReadsEveryKeyFromTheSettingsFile) {
    writeSettings(everyKey);
    ClientUnderTest client;
    client.init();
    for (const KeyCase &row : keyCases)
        EXPECT_EQ(row.member(client), QString::fromLatin1(row.valueShown)) << row.name;
    EXPECT_EQ(client.confirmMode, Interface::ConfirmModeOff);
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeNotSet);
    EXPECT_EQ(capture.lines("clickpass"),
              (LogLines{{Level::DEBUG_INT, QStringLiteral("Режим подтверждения: выключен")}}));
}

// The journal is the till's own from init on: a second client of the same
// root finds it held, and the first one's journal file records what it
// guards, under the service of the settings.
TEST_F(Init, OpensTheJournalBelowTheTillRoot) {
    writeSettings(everyKey);
    ClientUnderTest client;
    client.init();
    ClientUnderTest second;
    second.init();
    const LogLines lines = capture.lines("clickpass");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine &line) {
        return line.first == Level::WARN_INT &&
               line.second.contains(QStringLiteral("другим процессом"));
    })) << "the first client holds the journal's lock";
    EXPECT_TRUE(QFile::exists(root.journalPath() + QStringLiteral("/journal.lock")));
}

TEST_F(Init, WithoutAFileTakesTheDefaults) {
    ClientUnderTest client;
    client.init();
    // Each member's default is checked per key by InitKey.
    EXPECT_EQ(client.confirmMode, Interface::ConfirmModeOn);
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeNotSet);
    EXPECT_EQ(capture.lines("clickpass"),
              (LogLines{{Level::DEBUG_INT, QStringLiteral("Режим подтверждения: включен")}}));
}

TEST_F(Init, ReusesTheProcessStoreAndReadsAgainOnASecondCall) {
    writeSettings("[Main]\nserviceId=1\n");
    ClientUnderTest client;
    client.appliedConfirmMode = Interface::ConfirmModeOff;
    client.init();
    // init must read through the store the fixture put in place, not replace it. The file's
    // section Main is then found under the ClickPass prefix.
    EXPECT_EQ(Singleton<Config>::getInstance(), config);
    EXPECT_EQ(config->getString(QStringLiteral("ClickPass.Main:serviceId")), QStringLiteral("1"));

    writeSettings("[Main]\nserviceId=2\nconfirmMode=0\n");
    client.init();
    EXPECT_EQ(client.getServiceId(), QStringLiteral("2"));
    EXPECT_EQ(client.confirmMode, Interface::ConfirmModeOff);
    EXPECT_EQ(client.appliedConfirmMode, Interface::ConfirmModeOff)
        << "init leaves the applied mode alone";
}

TEST_F(Init, CreatesTheProcessStoreWhenThereIsNone) {
    // Declared outside the block so that the store made by init outlives the null guard. The
    // pointer is fetched while the guard is still in place, and the unique_ptr deletes the store
    // at the end of the test.
    std::unique_ptr<Config> created;
    {
        const ScopedSettingsStore noStore(nullptr);
        ClientUnderTest client;
        client.init();
        created.reset(Singleton<Config>::getInstance());
    }
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created.get(), config);
}

// GoogleTest finds this through the argument's namespace, so it has to stay beside KeyCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const KeyCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

// A key added to the settings but not read by init would be listed by
// pos-host config and ignored by the plugin.
TEST(SettingsKeys, EveryKeyOfTheSettingsIsReadByInit) {
    // Equal counts alone would let a repeated row hide a missing key, so each id of the settings
    // is looked up as well.
    ASSERT_EQ(std::size(keyCases), std::size(clickpass::settings::kKeys));
    for (const clickpass::settings::Key &key : clickpass::settings::kKeys) {
        EXPECT_TRUE(std::any_of(std::begin(keyCases), std::end(keyCases), [&](const KeyCase &row) {
            return row.id == key.id;
        })) << key.name;
    }
}

class InitKey : public Init, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InitKey, HasItsNameAndWithoutAFileItsDefault) {
    EXPECT_STREQ(clickpass::settings::key(GetParam().id).name, GetParam().name);
    ClientUnderTest client;
    client.init();
    EXPECT_EQ(GetParam().member(client), QString::fromLatin1(GetParam().defaultShown));
}

// A client made from a settings value no one filled is the one init makes
// without a file.
TEST_P(InitKey, AnUnfilledSettingsValueHoldsItsDefault) {
    const ClientUnderTest client{Interface::Settings()};
    EXPECT_EQ(GetParam().member(client), QString::fromLatin1(GetParam().defaultShown));
}

// Every other member keeps its default: init reads each key into its own member.
TEST_P(InitKey, IsReadIntoItsMemberAlone) {
    writeSettings(QByteArray("[Main]\n") + GetParam().name + '=' + GetParam().value + '\n');
    ClientUnderTest client;
    client.init();
    for (const KeyCase &row : keyCases) {
        const bool inTheFile = row.id == GetParam().id;
        EXPECT_EQ(row.member(client),
                  QString::fromLatin1(inTheFile ? row.valueShown : row.defaultShown))
            << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, InitKey, ::testing::ValuesIn(keyCases), RowName());

struct ModeCase {
    unsigned mode;
    bool warned;
    // The settings path is a symbolic link to the file, whose mode counts.
    bool throughLink = false;

    // GoogleTest takes only letters, digits and underscores in a test name, so the mode is written
    // in octal without a prefix: 0640 gives mode640, and 0644 behind a link gives
    // mode644ThroughALink.
    std::string name() const {
        return "mode" + QString::number(mode, 8).toStdString() +
               (throughLink ? "ThroughALink" : "");
    }
};

// The store reads below the temporary root; the check is told the same root,
// as pos-host --root tells it.
class SettingsPermissions : public Init, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SettingsPermissions, WarnWhenOthersMayReadTheKey) {
    // path is what the warning must name; file is where the content lies, and its mode is the one
    // changed. They differ only in the link rows.
    const QString path = writeSettings(everyKey);
    QString file = path;
    if (GetParam().throughLink) {
        file = root.writeFile(QStringLiteral("elsewhere/clickpass.conf"), everyKey);
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(file).constData(), QFile::encodeName(path).constData()), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), GetParam().mode), 0);
    ClientUnderTest client;
    client.init();

    int warnings = 0;
    for (const LogLine &line : capture.lines("clickpass")) {
        EXPECT_FALSE(line.second.contains(QStringLiteral("file-secret")));
        if (line.first == Level::WARN_INT) {
            ++warnings;
            EXPECT_TRUE(line.second.contains(path)) << line.second.toStdString();
            EXPECT_TRUE(line.second.contains(QStringLiteral("600")));
        }
    }
    EXPECT_EQ(warnings, GetParam().warned ? 1 : 0);
    EXPECT_EQ(client.secretKey, QStringLiteral("file-secret")) << "the key is still read";
}

// A read bit for group or for others is enough for the warning, as 0640 and 0604 show. The 0600
// row behind a link expects none: a link's own mode on Linux is 0777, so a check of the link
// instead of its target would warn there.
INSTANTIATE_TEST_SUITE_P(Modes, SettingsPermissions,
                         ::testing::Values(ModeCase{0600, false}, ModeCase{0400, false},
                                           ModeCase{0640, true}, ModeCase{0604, true},
                                           ModeCase{0644, true}, ModeCase{0660, true},
                                           ModeCase{0600, false, true}, ModeCase{0644, true, true}),
                         RowName());

} // namespace
