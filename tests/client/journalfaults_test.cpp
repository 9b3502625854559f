// The journal's saves, call by call: their order, what a failed call leaves
// on disk and in the log, and what a payment whose reply is lost leaves for
// reconciliation.

#include "filecallsrecorder.h"
#include "journalfixture.h"
#include "rowname.h"
#include "servicereplies.h"

#include "durablefile.h"
#include "journalreplay.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace journaltest;
using namespace tests::doubles;
using clickpass::Interface;
using Level = Log4Qt::Level;

// -- the order of one save's calls ------------------------------------------

// The folder, opened once, that a test writes in as the journal does.
class FolderFd {
public:
    explicit FolderFd(const QString &path)
        : fd(clickpass::fileSystemCalls().open(QFile::encodeName(path).constData(),
                                               O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)) {}
    ~FolderFd() { clickpass::fileSystemCalls().close(fd); }
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    const int fd;
};

TEST_F(JournalFolder, AFileWrittenAnewIsSyncedBeforeItsRenameAndTheFolderAfter) {
    FileCallsRecorder disk;
    const FolderFd dir(folder.path());
    EXPECT_EQ(clickpass::replaceFileDurably(dir.fd, QStringLiteral("journal"), "one\n"), 0);
    // Each step only after the one before it is durable: a rename of an
    // unsynced file, or a folder never synced, would lose the file to a
    // power cut; writing the file in place would tear it.
    EXPECT_EQ(disk.calls,
              (QStringList{"open .", "unlink journal.tmp", "open journal.tmp", "write journal.tmp",
                           "fsync journal.tmp", "close journal.tmp", "rename journal.tmp journal",
                           "fsync ."}));
    EXPECT_EQ(readAll(journalFile()), QByteArray("one\n"));
}

struct FailedCall {
    const char *name;
    const char *call;
    int error;
};

const FailedCall failedCalls[] = {
    {"open", "open journal.tmp", EROFS}, {"write", "write journal.tmp", ENOSPC},
    {"fsync", "fsync journal.tmp", EIO}, {"close", "close journal.tmp", EIO},
    {"rename", "rename", EXDEV},
};

class FailedSave : public JournalFolder, public ::testing::WithParamInterface<FailedCall> {};

TEST_P(FailedSave, LeavesTheOldFileAndTellsTheErrno) {
    FileCallsRecorder disk;
    const FolderFd dir(folder.path());
    ASSERT_EQ(clickpass::replaceFileDurably(dir.fd, QStringLiteral("journal"), "old\n"), 0);
    disk.failAt(1, QString::fromLatin1(GetParam().call), GetParam().error);
    disk.calls.clear();
    EXPECT_EQ(clickpass::replaceFileDurably(dir.fd, QStringLiteral("journal"), "new\n"),
              GetParam().error);
    // On disk: the old file whole, and no temporary file beside it; nothing
    // failed is renamed over it.
    EXPECT_EQ(readAll(journalFile()), QByteArray("old\n"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("journal.tmp"))));
    EXPECT_FALSE(disk.calls.contains(QStringLiteral("rename journal.tmp journal")))
        << disk.calls.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedSave, ::testing::ValuesIn(failedCalls), RowName());

// A step is one short line with its data synced, the folder untouched: only
// a file made or written anew needs the folder synced.
TEST_F(JournalFolder, EachStepOfAPaymentIsOneSyncedAppend) {
    FileCallsRecorder disk;
    auto client = openClient();
    service.reply(paid("7201"));
    service.reply(accepted());
    ASSERT_TRUE(client->payment(sale()).success);
    disk.calls.clear();
    service.reply(paid("7202"));
    service.reply(accepted());
    ASSERT_TRUE(client->payment(sale()).success);
    EXPECT_EQ(disk.calls, (QStringList{"write journal", "fdatasync journal", "write journal",
                                       "fdatasync journal", "write journal", "fdatasync journal"}));
    // On disk: the id is written once, in the step that attached it (as a
    // JSON text: a time stamp may hold the same digits).
    const QByteArray journal = readAll(journalFile());
    EXPECT_EQ(journal.count("\"7202\""), 1) << journal.constData();
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("7202")), 0);
}

TEST_F(JournalFolder, AFailedSaveIsLoggedWithItsErrno) {
    FileCallsRecorder disk;
    auto client = openClient();
    disk.failAt(1, QStringLiteral("write journal.tmp"), ENOSPC);
    EXPECT_FALSE(client->payment(sale()).success);
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT,
                        {"Журнал платежей", "не записан", QStringLiteral("errno %1").arg(ENOSPC)}));
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"25.00", "K-07", "не проводится"}));
}

// A till whose folder is unusable from the start takes its payments as it
// would without a journal.
TEST_F(JournalFolder, WithoutAJournalNoSaveIsTriedAndThePaymentGoesAhead) {
    FileCallsRecorder disk;
    ClientUnderTest client;
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    client.openJournal(folder.filePath(QStringLiteral("missing/deeper")));
    service.reply(paid("7101"));
    service.reply(accepted());
    EXPECT_TRUE(client.payment(sale()).success);
    EXPECT_EQ(disk.steps, 0);
}

// -- a payment reply lost with confirmation off ---------------------------

struct LostReply {
    const char *name;
    int errorStatus;
    QByteArray body;
};

const LostReply lostReplies[] = {
    {"timeout", 2, QByteArray()},
    {"dropped", 1, QByteArray()},
    {"emptyBody", 0, QByteArray()},
    {"brokenBody", 0, QByteArray("{\"payment_id\":")},
    {"noPaymentId", 0, QByteArray("{\"error_code\":0}")},
};

class LostPaymentReply : public JournalFolder, public ::testing::WithParamInterface<LostReply> {};

// Without confirmation the service charges as it takes the request: a reply
// that names no payment is named for the shop's reconciliation at once.
TEST_P(LostPaymentReply, IsNamedForReconciliationAtOnceWithConfirmationOff) {
    for (const Interface::ConfirmModeState mode :
         {Interface::ConfirmModeOff, Interface::ConfirmModeOn}) {
        capture.clear();
        auto client = openClient(mode);
        if (GetParam().errorStatus != 0)
            service.failWithBody(GetParam().errorStatus, timeoutText, GetParam().body);
        else
            service.replyRaw(GetParam().body);
        EXPECT_FALSE(client->payment(sale(4321)).success);
        EXPECT_EQ(anyLine(capture, Level::ERROR_INT,
                          {"Запрос оплаты на сумму 43.21", "K-07", "Сверьте операции"}),
                  mode == Interface::ConfirmModeOff)
            << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, LostPaymentReply, ::testing::ValuesIn(lostReplies), RowName());

TEST_F(JournalFolder, ASettledRefusalOfThePaymentIsNotNamedForReconciliation) {
    auto client = openClient(Interface::ConfirmModeOff);
    service.reply(refused(-31, QStringLiteral("Недостаточно средств")));
    EXPECT_FALSE(client->payment(sale()).success);
    EXPECT_FALSE(anyLine(capture, Level::ERROR_INT, {"Сверьте операции"}));
}

} // namespace
