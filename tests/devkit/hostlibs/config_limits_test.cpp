#include "config.h"
#include "rowname.h"
#include "tillroot.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString settingsName = QStringLiteral("ClickPass");
const QString keyLookup = QStringLiteral("ClickPass.Main:k");

// The store must come back from a file it cannot use; a reader stuck in open()
// is released afterwards so that the test itself ends.
TEST(ConfigLimits, FifoIsAbsentAndDoesNotBlock) {
    TillRoot dir;
    const QString fifo = dir.path() + QStringLiteral("/clickpass.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Config config;
    std::future<void> adding =
        std::async(std::launch::async, [&] { config.addFile(fifo, settingsName); });
    const bool returned = adding.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    adding.wait();
    EXPECT_TRUE(returned) << "addFile blocked on a FIFO";
    EXPECT_EQ(config.getString(keyLookup, QStringLiteral("d")), QStringLiteral("d"));
}

// Even when a writer has delivered a whole settings file and gone, so that a
// read would come to its end, a FIFO is no settings file: what reaches it may
// come from anyone who can open it.
TEST(ConfigLimits, FifoWithSettingsWaitingIsNotRead) {
    TillRoot dir;
    const QString fifo = dir.path() + QStringLiteral("/clickpass.conf");
    const QByteArray fifoName = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(fifoName.constData(), 0600), 0);
    // Held open, it keeps what was written there after the writer closes.
    const int keeper = ::open(fifoName.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(keeper, 0);
    const int writer = ::open(fifoName.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const QByteArray settings = "[Main]\nk=from-the-fifo\n";
    ASSERT_EQ(::write(writer, settings.constData(), size_t(settings.size())),
              ssize_t(settings.size()));
    ::close(writer);
    Config config;
    config.addFile(fifo, settingsName);
    ::close(keeper);
    EXPECT_EQ(config.getString(keyLookup, QStringLiteral("d")), QStringLiteral("d"));
}

qint64 addressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

bool readsAsAbsentWithLittleRoom(const QString &path, qint64 inUse) {
    const rlim_t room = rlim_t(inUse) + (rlim_t(64) << 20);
    const rlimit limit{room, room};
    ::setrlimit(RLIMIT_AS, &limit);
    Config config;
    config.addFile(path, settingsName);
    return config.getString(keyLookup, QStringLiteral("d")) == QStringLiteral("d");
}

// A device never ends: a store that reads it whole exhausts the memory and
// aborts the host. Run in a child whose address space has room for the
// bounded read only.
TEST(ConfigLimits, LinkToADeviceIsAbsentAndNothingAborts) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory leaves no room for an address-space limit";
#endif
    TillRoot dir;
    const QString link = dir.path() + QStringLiteral("/clickpass.conf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    const qint64 inUse = addressSpaceInUse();
    ASSERT_GT(inUse, 0);
    EXPECT_EXIT(std::_Exit(readsAsAbsentWithLittleRoom(link, inUse) ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(ConfigLimits, LinkToARegularFileIsRead) {
    TillRoot dir;
    const QString target = dir.writeFile(QStringLiteral("real.conf"), "[Main]\nk=v\n");
    const QString link = dir.path() + QStringLiteral("/clickpass.conf");
    ASSERT_TRUE(QFile::link(target, link));
    Config config;
    config.addFile(link, settingsName);
    EXPECT_EQ(config.getString(keyLookup), QStringLiteral("v"));
}

struct SizeCase {
    const char *name;
    qint64 size;
    bool read;
};

class ConfigFileSize : public ::testing::TestWithParam<SizeCase> {};

// The key comes first; the rest of the file is one long comment.
TEST_P(ConfigFileSize, IsReadOnlyUpToTheBound) {
    TillRoot dir;
    const QString path = dir.writeFile(QStringLiteral("clickpass.conf"), "[Main]\nk=v\n#");
    ASSERT_TRUE(QFile::resize(path, GetParam().size)); // sparse: costs no disk
    Config config;
    config.addFile(path, settingsName);
    EXPECT_EQ(config.getString(keyLookup, QStringLiteral("absent")),
              GetParam().read ? QStringLiteral("v") : QStringLiteral("absent"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConfigFileSize,
                         ::testing::Values(SizeCase{"atTheBound", Config::maxFileBytes, true},
                                           SizeCase{"oneByteOver", Config::maxFileBytes + 1, false},
                                           SizeCase{"overAGigabyte", Q_INT64_C(1100) * 1000 * 1000,
                                                    false}),
                         RowName());

struct NulCase {
    const char *name;
    QByteArray content;
    const char *merchant; // what "merchantUserId" reads as; "d" when absent
    bool confirmMode;     // read with the default true
};

class ConfigNulByte : public ::testing::TestWithParam<NulCase> {};

TEST_P(ConfigNulByte, SpoilsOnlyItsOwnLine) {
    TillRoot dir;
    const QString path = dir.writeFile(QStringLiteral("clickpass.conf"), GetParam().content);
    Config config;
    config.addFile(path, settingsName);
    EXPECT_EQ(
        config.getString(QStringLiteral("ClickPass.Main:merchantUserId"), QStringLiteral("d")),
        QString::fromLatin1(GetParam().merchant));
    EXPECT_EQ(config.getBool(QStringLiteral("ClickPass.Main:confirmMode"), true),
              GetParam().confirmMode);
}

const QByteArray nul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigNulByte,
    ::testing::Values(
        NulCase{"inACommentBeforeTheKeys",
                "[Main]\n# note " + nul + " here\nconfirmMode=false\nmerchantUserId=1001\n", "1001",
                false},
        NulCase{"inAValue", "[Main]\nmerchantUserId=10" + nul + "01\nconfirmMode=false\n", "d",
                false},
        NulCase{"inAKey", "[Main]\nconfirm" + nul + "Mode=false\nmerchantUserId=1001\n", "1001",
                true},
        NulCase{"aloneOnALine", "[Main]\n" + nul + "\nmerchantUserId=1001\nconfirmMode=false\n",
                "1001", false},
        NulCase{"atTheEndOfTheFile", "[Main]\nmerchantUserId=1001\nconfirmMode=false\n" + nul,
                "1001", false},
        // The keys after a spoiled header do not fall back into the section before it.
        NulCase{"inASectionHeader",
                "[Main]\nmerchantUserId=1001\n[Ot" + nul + "her]\nconfirmMode=false\n", "1001",
                true},
        NulCase{"afterASectionHeader",
                "[Main]\nmerchantUserId=1001\n[Other]" + nul + "\nconfirmMode=false\n", "1001",
                true}),
    RowName());

} // namespace
