// The journal's disk failing under a payment: each system call of each save a
// payment makes, failed once or from then on, in both modes. Whatever fails,
// no charge is left for a sale the host was not told succeeded, and no sale
// the host holds as paid is reversed, in the same call or after a restart.

#include "filecallsrecorder.h"
#include "journalfixture.h"
#include "rowname.h"
#include "servicereplies.h"

#include "durablefile.h"
#include "journalreplay.h"

#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace {

using namespace journaltest;
using namespace tests::doubles;
using clickpass::Interface;
using Level = Log4Qt::Level;

// The service's own books, kept from the requests it is sent: a payment is
// pending until confirmed (charged at once with confirmation off); a
// reversal undoes it once and is refused after that.
class Ledger {
public:
    enum State { Pending, Charged, Reversed };

    Ledger(ScriptedRestClient &service, bool confirmationOn)
        : confirmationOn(confirmationOn) {
        service.answerWith([this](const SentRequest &request) { return answer(request); });
    }

    // Reversals are lost before the service acts on them.
    bool reversalsLost = false;
    QMap<QString, State> payments;

    // Charges the host was not told of, and sales it was told of that are not charged.
    QStringList disagreements(const QSet<QString> &toldSuccess) const {
        QStringList wrong;
        for (auto it = payments.begin(); it != payments.end(); ++it) {
            if (it.value() == Charged && !toldSuccess.contains(it.key()))
                wrong << "charged without a sale: " + it.key();
            if (it.value() == Reversed && toldSuccess.contains(it.key()))
                wrong << "a paid sale reversed: " + it.key();
        }
        for (const QString &id : toldSuccess) {
            if (!payments.contains(id))
                wrong << "told success, no payment: " + id;
        }
        return wrong;
    }

private:
    static ScriptedReply json(const QJsonObject &object) {
        ScriptedReply reply;
        reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return reply;
    }

    ScriptedReply answer(const SentRequest &request) {
        const QString path = request.url.path();
        if (path.endsWith(QLatin1String("click_pass/payment"))) {
            const QString id = QString::number(8000 + payments.size());
            payments.insert(id, confirmationOn ? Pending : Charged);
            return json(paid(id));
        }
        if (path.endsWith(QLatin1String("click_pass/confirm"))) {
            const QString id = request.body.object().value(QStringLiteral("payment_id")).toString();
            if (payments.value(id, Reversed) != Pending)
                return json(refused(-5, QStringLiteral("Платёж не найден")));
            payments[id] = Charged;
            return json(accepted());
        }
        if (path.contains(QLatin1String("payment/reversal/77/"))) {
            const QString id = path.section(QLatin1Char('/'), -1);
            if (reversalsLost) {
                ScriptedReply lost;
                lost.errorStatus = 2;
                lost.errorText = timeoutText;
                return lost;
            }
            if (!payments.contains(id) || payments.value(id) == Reversed)
                return json(refused(-9, QStringLiteral("Платёж уже отменён")));
            payments[id] = Reversed;
            return json(accepted());
        }
        return json(accepted());
    }

    bool confirmationOn;
};

enum class Step { Begin = 1, Attach = 2, End = 3 };

// Fresh: the folder holds no journal yet, so the first step writes the file
// anew; AfterASale: one sale was made first, so every step is an append.
enum class Layout { Fresh, AfterASale };

struct DiskFault {
    Layout layout;
    Step step;
    const char *call;
    int error;
    bool fromThenOn;
    bool confirmationOn;

    std::string name() const {
        const char *steps[] = {"", "begin", "attach", "end"};
        std::string call_ = call;
        for (char &c : call_)
            c = (c == ' ' || c == '.') ? '_' : c;
        return std::string(confirmationOn ? "on_" : "off_") +
               (layout == Layout::Fresh ? "fresh_" : "afterASale_") + steps[int(step)] + "_" +
               call_ + (fromThenOn ? "_fromThenOn" : "_once");
    }
};

void PrintTo(const DiskFault &fault, std::ostream *out) {
    *out << fault.name();
}

struct CallFault {
    const char *call;
    int error;
};

// Writing the file anew, and appending one step to it.
const CallFault replaceCalls[] = {{"open journal.tmp", EROFS},
                                  {"write journal.tmp", ENOSPC},
                                  {"fsync journal.tmp", EIO},
                                  {"close journal.tmp", EIO},
                                  {"rename", EIO},
                                  {"fsync .", EIO}};
const CallFault appendCalls[] = {{"write journal", ENOSPC}, {"fdatasync journal", EIO}};

std::vector<DiskFault> diskFaults() {
    std::vector<DiskFault> faults;
    for (const bool on : {true, false}) {
        for (const bool fromThenOn : {false, true}) {
            for (const CallFault &call : replaceCalls)
                faults.push_back(
                    {Layout::Fresh, Step::Begin, call.call, call.error, fromThenOn, on});
            for (const Layout layout : {Layout::Fresh, Layout::AfterASale}) {
                for (const Step step : {Step::Begin, Step::Attach, Step::End}) {
                    if (layout == Layout::Fresh && step == Step::Begin)
                        continue;
                    for (const CallFault &call : appendCalls)
                        faults.push_back({layout, step, call.call, call.error, fromThenOn, on});
                }
            }
        }
    }
    return faults;
}

class DiskFailure : public JournalFolder, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(DiskFailure, MovesNoMoneyWrongly) {
    const DiskFault &fault = GetParam();
    const Interface::ConfirmModeState mode =
        fault.confirmationOn ? Interface::ConfirmModeOn : Interface::ConfirmModeOff;
    Ledger ledger(service, fault.confirmationOn);
    QSet<QString> toldSuccess;
    {
        FileCallsRecorder disk;
        auto client = openClient(mode);
        if (fault.layout == Layout::AfterASale) {
            const Interface::RequestResult first = client->payment(sale(100));
            ASSERT_TRUE(first.success);
            toldSuccess.insert(first.paymentId);
        }
        disk.failAt(int(fault.step), QString::fromLatin1(fault.call), fault.error,
                    fault.fromThenOn);
        service.sent.clear();
        const Interface::RequestResult answer = client->payment(sale());
        ASSERT_GT(disk.failures, 0) << disk.calls.join(", ").toStdString();
        if (answer.success)
            toldSuccess.insert(answer.paymentId);
        const QStringList trail = service.trail(base);

        switch (fault.step) {
        case Step::Begin:
            // Not on disk before the request: the request never leaves.
            EXPECT_EQ(answer.message.id(), QStringLiteral("requestJournalNotWritten"));
            EXPECT_TRUE(trail.isEmpty()) << trail.join(", ").toStdString();
            break;
        case Step::Attach:
            if (fault.confirmationOn) {
                // No confirmation without its id on disk; the payment is undone.
                EXPECT_EQ(answer.message.id(),
                          QStringLiteral("requestJournalNotWrittenPaymentReversed"));
                EXPECT_FALSE(trail.contains(QStringLiteral("POST click_pass/confirm")));
            } else if (!fault.fromThenOn) {
                // Nothing more leaves; the record is cleared before the answer.
                EXPECT_TRUE(answer.success) << answer.message.ru().toStdString();
            }
            break;
        case Step::End:
            // The record could not be cleared: the sale would be reversed at
            // the next start, so it is reversed now and the host told so.
            EXPECT_FALSE(answer.success);
            EXPECT_EQ(answer.message.id(),
                      QStringLiteral("requestJournalNotWrittenPaymentReversed"));
            break;
        }
        EXPECT_EQ(ledger.disagreements(toldSuccess).join("; ").toStdString(), "")
            << trail.join(", ").toStdString();
        // On disk: no record of a sale the host holds as paid.
        for (const QString &id : toldSuccess)
            EXPECT_EQ(heldRecordsOf(readAll(journalFile()), id), 0) << id.toStdString();
    }

    // Started again with a sound disk: whatever was left is settled, and the
    // till sells.
    auto restarted = openClient(mode);
    const Interface::RequestResult next = restarted->payment(sale(700));
    EXPECT_TRUE(next.success) << next.message.ru().toStdString();
    if (next.success)
        toldSuccess.insert(next.paymentId);
    EXPECT_EQ(ledger.disagreements(toldSuccess).join("; ").toStdString(), "")
        << service.trail(base).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCallOfEverySave, DiskFailure, ::testing::ValuesIn(diskFaults()),
                         RowName());

// The reversal that a failed clear brings gets no answer either: the host is
// told the state is unknown, which the record left on disk then is.
TEST_F(JournalFolder, AnUnclearedRecordWhoseReversalIsLostStaysAndIsSettledLater) {
    Ledger ledger(service, true);
    QString id;
    {
        FileCallsRecorder disk;
        auto client = openClient();
        disk.failAt(int(Step::End), QStringLiteral("write journal"), ENOSPC);
        ledger.reversalsLost = true;
        const Interface::RequestResult answer = client->payment(sale());
        EXPECT_FALSE(answer.success);
        EXPECT_EQ(answer.message.id(), QStringLiteral("requestPaymentStateUnknown"));
        id = answer.paymentId;
        ASSERT_FALSE(id.isEmpty());
        // On disk: the record of the payment, marked as answered unknown.
        const QByteArray journal = readAll(journalFile());
        EXPECT_EQ(heldRecordsOf(journal, id), 1) << journal.constData();
        EXPECT_TRUE(journal.contains("\"unknown\":true")) << journal.constData();
    }
    ledger.reversalsLost = false;
    auto restarted = openClient();
    EXPECT_TRUE(restarted->payment(sale(700)).success);
    EXPECT_EQ(ledger.payments.value(id), Ledger::Reversed);
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {id, "состояние неизвестно", "отменён"}));
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), id), 0);
}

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
