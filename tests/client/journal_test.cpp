// The payment journal: what a host call leaves on disk when it never returns,
// what the next call does with it, and how a journal in a bad state is met.

#include "filecallsrecorder.h"
#include "filemode.h"
#include "journalfixture.h"
#include "rowname.h"
#include "scriptedrestclient.h"
#include "servicereplies.h"
#include "tokenpayment.h"

#include "journalcontent.h"
#include "paymentjournal.h"
#include "paymentprocessingrequest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tests::doubles;

using clickpass::Interface;
using Level = Log4Qt::Level;

using namespace journaltest;

// What a power cut at the moment of a request leaves: the journal file as it
// stands when the request is about to leave.
// The confirmation step is taken in both modes; with confirmation off it
// sends nothing and stands for the moment before the host is answered.
class SnapshotClient : public ClientUnderTest {
public:
    using ClientUnderTest::ClientUnderTest;
    // The copy is made before the request is passed on, so it holds what the journal had written
    // by then and nothing the reply adds: a record of the sale without a payment id.
    RequestResult sendRequest(Method method, const QString &path,
                              const QJsonObject &body) const override {
        if (method == Payment && snapshotAt == Payment)
            snapshot = readAll(journalFile);
        return ClientUnderTest::sendRequest(method, path, body);
    }
    // The payment has its reply by now, so the copy taken here holds the payment id as well.
    RequestResult confirm(const QString &paymentId) const override {
        if (snapshotAt == Confirm)
            snapshot = readAll(journalFile);
        return ClientUnderTest::confirm(paymentId);
    }
    Method snapshotAt = Confirm;
    QString journalFile;
    mutable QByteArray snapshot;
};

class Journal : public JournalFolder {
protected:
    // Leaves the journal as a power cut at `method` of one payment would.
    void cutPowerAt(Interface::Method method, Interface::ConfirmModeState mode) {
        SnapshotClient client(mode);
        client.appliedConfirmMode = mode;
        client.snapshotAt = method;
        client.journalFile = journalFile();
        client.openJournal(folder.path());
        service.reply(paid("7007"));
        service.reply(accepted());
        ASSERT_TRUE(client.payment(sale()).success);
        ASSERT_FALSE(client.snapshot.isEmpty());
        const QByteArray left = client.snapshot;
        service.sent.clear();
        service.script.clear();
        // The process is gone: its journal is the one of the moment of the cut.
        ASSERT_TRUE(writeFileWithMode(journalFile(), left, 0600));
    }
};

struct CutCase {
    const char *name;
    Interface::ConfirmModeState mode;
    Interface::Method at;
};

class PowerCut : public Journal, public ::testing::WithParamInterface<CutCase> {};

// The reply with the id reached the till, the host was never answered: the
// next host call reverses the payment first and says so.
TEST_P(PowerCut, TheNextCallReversesThePaymentTheHostNeverHeardOf) {
    cutPowerAt(GetParam().at, GetParam().mode);
    auto client = openClient(GetParam().mode);
    // Replies are used in the order of the requests: the reversal of 7007, the new sale, its
    // confirmation. With confirmation off the third stays unused, which is why the script is
    // cleared before the next sale.
    service.reply(accepted());
    service.reply(paid("7008"));
    service.reply(accepted());
    // 900 is another sum than the lost sale's, so the 25.00 in the log line below belongs to 7007.
    EXPECT_TRUE(client->payment(sale(900)).success);
    const QStringList trail = service.trail(base);
    ASSERT_FALSE(trail.isEmpty());
    EXPECT_EQ(trail.first(), QStringLiteral("DELETE payment/reversal/77/7007"));
    EXPECT_EQ(trail.count(QStringLiteral("DELETE payment/reversal/77/7007")), 1);
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"7007", "25.00", "K-07", "отменён"}));

    // Settled: a later call sends nothing for it.
    service.sent.clear();
    service.script.clear();
    service.reply(paid("7009"));
    service.reply(accepted());
    EXPECT_TRUE(client->payment(sale()).success);
    EXPECT_EQ(service.trail(base).count(QStringLiteral("DELETE payment/reversal/77/7007")), 0);
}

// Both rows cut at the confirmation step, where the id is known. A cut before the reply leaves no
// id to reverse by and is tested in ARequestNeverAnsweredIsReportedAndNothingIsSent.
INSTANTIATE_TEST_SUITE_P(Moments, PowerCut,
                         ::testing::Values(CutCase{"beforeConfirmation", Interface::ConfirmModeOn,
                                                   Interface::Confirm},
                                           CutCase{"afterReplyConfirmationOff",
                                                   Interface::ConfirmModeOff, Interface::Confirm}),
                         RowName());

TEST_F(Journal, AnAnsweredPaymentLeavesOnlyItsId) {
    auto client = openClient(Interface::ConfirmModeOff);
    service.reply(paid("7010"));
    ASSERT_TRUE(client->payment(sale()).success);
    // Answered: nothing of it is left to reverse; its id stays for the guard.
    const QByteArray journal = readAll(journalFile());
    EXPECT_TRUE(heldRecords(journal).isEmpty()) << journal.constData();
    EXPECT_TRUE(journal.contains(R"("id":"7010")")) << journal.constData();
}

TEST_F(Journal, ARequestNeverAnsweredIsReportedAndNothingIsSent) {
    // The cut comes before the reply, so the record has a sum and a cashbox code but no payment
    // id, and there is nothing to address a reversal to. The loss is logged when the journal is
    // opened, before any host call.
    cutPowerAt(Interface::Payment, Interface::ConfirmModeOn);
    auto client = openClient();
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"25.00", "K-07", "без ответа"}));
    service.reply(paid("7011"));
    service.reply(accepted());
    EXPECT_TRUE(client->payment(sale()).success);
    EXPECT_EQ(service.trail(base),
              (QStringList{"POST click_pass/payment", "POST click_pass/confirm"}));
}

// The order of the writes is what keeps a sale the host holds as paid out
// of every reversal, in both modes and after any number of restarts.
TEST_F(Journal, NoSaleReturnedAsSuccessIsEverReversed) {
    for (const Interface::ConfirmModeState mode :
         {Interface::ConfirmModeOn, Interface::ConfirmModeOff}) {
        {
            auto client = openClient(mode);
            service.reply(paid(mode == Interface::ConfirmModeOn ? "100" : "200"));
            service.reply(accepted());
            ASSERT_TRUE(client->payment(sale()).success);
        }
        auto restarted = openClient(mode);
        service.script.clear();
        service.sent.clear();
        PaymentProcessingRequest cancel;
        cancel.rrn = QStringLiteral("1");
        service.reply(accepted());
        restarted->cancel(cancel);
        EXPECT_EQ(service.trail(base), QStringList{"DELETE payment/reversal/77/1"}) << mode;
    }
}

// Confirmation and its reversal both lost: the record stays, and each later
// host call (one reversal each) tries again until it is settled.
TEST_F(Journal, AnUnsettledPaymentIsReversedAgainByLaterCalls) {
    auto client = openClient();
    service.reply(paid("7012"));
    // Each failTransport stands for one request without a reply: the first is the confirmation,
    // the second the reversal that payment tries when confirmation fails. With both lost the
    // payment's state is unknown and its record has to stay.
    service.failTransport(2, timeoutText);
    service.failTransport(2, timeoutText);
    const Interface::RequestResult lost = client->payment(sale());
    ASSERT_EQ(lost.message.id(), QStringLiteral("requestPaymentStateUnknown"));

    service.sent.clear();
    service.failTransport(2, timeoutText);
    EXPECT_FALSE(client->sendOfdData(QStringLiteral("7012"), QStringLiteral("qr")));
    EXPECT_EQ(service.trail(base).first(), QStringLiteral("DELETE payment/reversal/77/7012"));

    // A restart in between changes nothing: the record is on disk.
    client.reset();
    // The reset above is needed: a plain assignment would open the new client while the old one
    // still held the folder.
    client = openClient();
    service.sent.clear();
    service.reply(accepted());
    service.reply(accepted());
    PaymentProcessingRequest other;
    other.rrn = QStringLiteral("55");
    EXPECT_TRUE(client->cancel(other).success);
    EXPECT_EQ(service.trail(base),
              (QStringList{"DELETE payment/reversal/77/7012", "DELETE payment/reversal/77/55"}));
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"7012", "отменён"}));

    service.sent.clear();
    service.reply(accepted());
    client->cancel(other);
    EXPECT_EQ(service.trail(base), QStringList{"DELETE payment/reversal/77/55"});
}

// A clock the test moves, for the waits of unsettled reversals.
struct TestClock {
    qint64 nowMs = Q_INT64_C(1766000000000);
    std::function<qint64()> reader() {
        return [this] { return nowMs; };
    }
};

QString stamp(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs);
}

// Leaves a payment whose host was told its state is unknown: confirmation
// and reversal both lost.
void payIntoUnknownState(ClientUnderTest &client, ScriptedRestClient &service, const char *id) {
    service.reply(paid(id));
    service.failTransport(2, timeoutText);
    service.failTransport(2, timeoutText);
    ASSERT_EQ(client.payment(sale()).message.id(), QStringLiteral("requestPaymentStateUnknown"));
}

TEST(JournalBounds, AreTheStatedNumbers) {
    EXPECT_EQ(clickpass::maxJournalRecords, 64);
    EXPECT_EQ(clickpass::maxJournalPaymentIds, 4096);
    EXPECT_EQ(clickpass::maxJournalFileSize, 512 * 1024);
    EXPECT_EQ(clickpass::journalCompactionSize, 256 * 1024);
    EXPECT_EQ(clickpass::maxJournalSetAsideFiles, 4);
    EXPECT_EQ(clickpass::maxJournalOtherServiceIds, 4096);
    EXPECT_EQ(clickpass::leftReversalFirstWaitMs, 30 * 1000);
    EXPECT_EQ(clickpass::leftReversalLongestWaitMs, 10 * 60 * 1000);
}

// A reversal without a settled answer costs one timeout per wait, not one
// per call, and the record behind it goes first next time.
TEST_F(Journal, AnUnsettledLeftReversalWaitsAndTheRecordBehindItGoesFirst) {
    TestClock clock;
    auto client = openClient();
    client->setJournalClock(clock.reader());
    payIntoUnknownState(*client, service, "7013");
    // The second payment's call tries the first one's reversal first.
    service.failTransport(2, timeoutText);
    payIntoUnknownState(*client, service, "7014");
    ASSERT_TRUE(service.script.empty());
    EXPECT_TRUE(anyLine(
        capture, Level::ERROR_INT,
        {"7013", "25.00", "K-07", stamp(clock.nowMs), "отмена не выполнена", "через 30 с"}));

    PaymentProcessingRequest other;
    other.rrn = QStringLiteral("56");
    const auto cancelOther = [&] {
        service.sent.clear();
        client->cancel(other);
        return service.trail(base);
    };
    clock.nowMs += 29 * 1000;
    service.reply(accepted());
    EXPECT_EQ(cancelOther(), QStringList{"DELETE payment/reversal/77/56"}) << "within the wait";

    clock.nowMs += 2 * 1000;
    service.failTransport(2, timeoutText);
    service.reply(accepted());
    EXPECT_EQ(cancelOther(),
              (QStringList{"DELETE payment/reversal/77/7013", "DELETE payment/reversal/77/56"}));
    // The wait doubles, and the line says how long the payment has waited.
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"7013", "ждёт отмены 0 мин", "через 60 с"}));

    clock.nowMs += 61 * 1000;
    service.reply(accepted());
    service.reply(accepted());
    EXPECT_EQ(cancelOther(),
              (QStringList{"DELETE payment/reversal/77/7014", "DELETE payment/reversal/77/56"}));
    EXPECT_TRUE(
        anyLine(capture, Level::ERROR_INT,
                {"7014", "состояние неизвестно", "отменён", stamp(Q_INT64_C(1766000000000))}));
    // On disk: the settled record is gone, the other one stays.
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), QStringLiteral("7014")), 0);
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), QStringLiteral("7013")), 1);
}

TEST_F(Journal, TheWaitOfAnUnsettledReversalStopsDoublingAtTenMinutes) {
    TestClock clock;
    auto client = openClient();
    client->setJournalClock(clock.reader());
    payIntoUnknownState(*client, service, "7015");
    PaymentProcessingRequest other;
    other.rrn = QStringLiteral("56");
    for (const int seconds : {30, 60, 120, 240, 480, 600, 600}) {
        service.failTransport(2, timeoutText);
        service.reply(accepted());
        capture.clear();
        client->cancel(other);
        EXPECT_TRUE(
            anyLine(capture, Level::ERROR_INT, {"7015", QStringLiteral("через %1 с").arg(seconds)}))
            << seconds;
        clock.nowMs += seconds * 1000 + 1;
    }
}

// The cashier cancels by the id the message named: that cancel is the
// payment's one reversal, and its answer is the cancel's.
TEST_F(Journal, ACashiersCancelOfAHeldIdSendsOneReversalAndSettlesTheRecord) {
    auto client = openClient();
    payIntoUnknownState(*client, service, "7016");
    service.sent.clear();
    service.reply(accepted());
    PaymentProcessingRequest cancel;
    cancel.rrn = QStringLiteral("7016");
    EXPECT_TRUE(client->cancel(cancel).success);
    EXPECT_EQ(service.trail(base), QStringList{"DELETE payment/reversal/77/7016"});
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"7016", "25.00", "K-07", "отмене кассира"}));
    // On disk: nothing of it; a later call sends nothing for it.
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), QStringLiteral("7016")), 0);
    service.sent.clear();
    service.reply(accepted());
    cancel.rrn = QStringLiteral("57");
    client->cancel(cancel);
    EXPECT_EQ(service.trail(base), QStringList{"DELETE payment/reversal/77/57"});
}

TEST_F(Journal, ACashiersCancelRefusedByTheServiceSettlesTheRecordAndNamesIt) {
    auto client = openClient();
    payIntoUnknownState(*client, service, "7017");
    service.reply(refused(-9, "Платёж уже отменён"));
    PaymentProcessingRequest cancel;
    cancel.rrn = QStringLiteral("7017");
    EXPECT_FALSE(client->cancel(cancel).success);
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"7017", "Платёж уже отменён", "Проверьте"}));
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), QStringLiteral("7017")), 0);
}

// At the bound a new payment is refused before anything is sent, rather than
// a held record dropped.
TEST_F(Journal, ThePaymentPastTheBoundIsRefusedAndNoRecordIsDropped) {
    TestClock clock;
    auto client = openClient();
    client->setJournalClock(clock.reader());
    int issued = 9000;
    service.answerWith([&](const SentRequest &request) {
        ScriptedReply reply;
        if (request.url.path().endsWith(QLatin1String("click_pass/payment"))) {
            reply.body = QJsonDocument(paid(QString::number(++issued))).toJson();
        } else {
            reply.errorStatus = 2;
            reply.errorText = timeoutText;
        }
        return reply;
    });
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(client->payment(sale(100 + i)).message.id(),
                  QStringLiteral("requestPaymentStateUnknown"))
            << i;
    service.sent.clear();
    const Interface::RequestResult refusedPayment = client->payment(sale(9999));
    EXPECT_FALSE(refusedPayment.success);
    EXPECT_EQ(refusedPayment.message.id(), QStringLiteral("requestJournalFull"));
    EXPECT_TRUE(refusedPayment.message.ru().contains("64"));
    EXPECT_TRUE(service.trail(base).isEmpty()) << "nothing is charged";
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"заполнен", "64", "99.99"}));
    // On disk: every one of the 64, the oldest included.
    const QByteArray journal = readAll(journalFile());
    EXPECT_EQ(heldRecords(journal).size(), 64);
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("9001")), 1);
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("9064")), 1);
}

TEST_F(Journal, ARefusedReversalIsSettledAndNamedForTheShop) {
    cutPowerAt(Interface::Confirm, Interface::ConfirmModeOn);
    auto client = openClient();
    // A refusal is an answer, unlike a lost request, so it closes the record; the service's own
    // text goes into the log with the id.
    service.reply(refused(-9, "Платёж не найден"));
    service.reply(accepted());
    PaymentProcessingRequest cancel;
    cancel.rrn = QStringLiteral("57");
    client->cancel(cancel);
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"7007", "Платёж не найден"}));
    service.sent.clear();
    service.reply(accepted());
    client->cancel(cancel);
    EXPECT_EQ(service.trail(base), QStringList{"DELETE payment/reversal/77/57"});
}

// -- the service a payment was charged at ------------------------------------

struct ServiceChange {
    const char *name;
    QString serviceId;
    QString url;
};

const ServiceChange serviceChanges[] = {
    {"anotherUrl", QStringLiteral("77"), QStringLiteral("http://127.0.0.1:9/other-api/")},
    {"anotherServiceId", QStringLiteral("78"), base},
};

class SettingsChanged : public Journal, public ::testing::WithParamInterface<ServiceChange> {};

// Reversed at whatever service the settings name now, the record could undo
// another till's sale there, or be refused and dropped while its own service
// keeps the charge.
TEST_P(SettingsChanged, ALeftRecordIsReversedOnlyWhereItWasCharged) {
    cutPowerAt(Interface::Confirm, Interface::ConfirmModeOn);
    {
        ClientUnderTest moved(Interface::ConfirmModeOn, GetParam().url);
        moved.serviceId = GetParam().serviceId;
        moved.appliedConfirmMode = Interface::ConfirmModeOn;
        moved.openJournal(folder.path());
        EXPECT_TRUE(anyLine(capture, Level::ERROR_INT,
                            {"7007", "25.00", "K-07", "77", "127.0.0.1:9/api/", "вручную"}));
        service.reply(paid("7008"));
        service.reply(accepted());
        EXPECT_TRUE(moved.payment(sale(900)).success);
        EXPECT_EQ(service.trail(base).filter(QStringLiteral("/7007")), QStringList());
        // The cashier's cancel goes where the settings say; a refusal there
        // does not settle the record of the other service.
        PaymentProcessingRequest cancel;
        cancel.rrn = QStringLiteral("7007");
        service.reply(refused(-9, "Платёж не найден"));
        moved.cancel(cancel);
        EXPECT_EQ(service.trail(base).filter(QStringLiteral("/7007")).size(), 1);
        // On disk: the record stays, still naming where it was charged.
        const QByteArray journal = readAll(journalFile());
        EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("7007")), 1) << journal.constData();
        EXPECT_TRUE(journal.contains(R"("service":"77")")) << journal.constData();
    }
    // The settings name that service again: it is reversed there.
    service.sent.clear();
    auto back = openClient();
    service.reply(accepted());
    PaymentProcessingRequest other;
    other.rrn = QStringLiteral("58");
    service.reply(accepted());
    back->cancel(other);
    EXPECT_EQ(service.trail(base).first(), QStringLiteral("DELETE payment/reversal/77/7007"));
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), QStringLiteral("7007")), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, SettingsChanged, ::testing::ValuesIn(serviceChanges), RowName());

TEST_F(Journal, ARecordNamesTheServiceUrlWithoutItsCredentials) {
    ClientUnderTest client(Interface::ConfirmModeOn,
                           QStringLiteral("http://merchant:pa55word@127.0.0.1:9/api/?key=k3y"));
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    client.openJournal(folder.path());
    service.reply(paid("7009"));
    service.failTransport(2, timeoutText);
    service.failTransport(2, timeoutText);
    client.payment(sale());
    const QByteArray journal = readAll(journalFile());
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("7009")), 1);
    EXPECT_TRUE(journal.contains(R"("url":"http://127.0.0.1:9/api/")")) << journal.constData();
    EXPECT_FALSE(journal.contains("pa55word") || journal.contains("k3y") ||
                 journal.contains("merchant"));
}

// -- bad states -----------------------------------------------------------

const QByteArray leftRecord =
    "clickpass-journal 1\n"
    R"(payment {"cashbox":"K-07","id":"7007","sum":2500,"time":1766000000000})"
    "\n";

// Whether the 7007 record in the bad file is still acted on. Either way the state is reported as
// an error.
enum class Trust { Kept, NotRead };

struct BadStateCase {
    const char *name;
    QByteArray content;
    mode_t mode;
    Trust record;
    bool symlinked = false;
    bool foreignOwned = false;
};

// Fills the file with id lines behind a good record. Each adds five bytes, so the result is at
// most five bytes over maxJournalFileSize.
QByteArray oversize() {
    QByteArray bytes = leftRecord;
    while (bytes.size() <= clickpass::maxJournalFileSize)
        bytes += "id 1\n";
    return bytes;
}

// torn and damagedLine spoil one line and keep the record before it; truncated stops inside the
// header, at clickpass-jo, before any record. A mode that lets others read is reported but the
// record is kept; with a link or another owner the content is not used. leftRecord must stay
// defined above, since these objects are initialised in order of definition.
const BadStateCase badStates[] = {
    {"torn", leftRecord + R"(payment {"cashbox":"K-0)", 0600, Trust::Kept},
    {"truncated", leftRecord.left(12), 0600, Trust::NotRead},
    {"oversize", oversize(), 0600, Trust::Kept},
    {"unparsable", "\x01\x02 not a journal\n", 0600, Trust::NotRead},
    {"damagedLine", leftRecord + "payment {\"id\":\"x\"}\n", 0600, Trust::Kept},
    {"groupReadable", leftRecord, 0640, Trust::Kept},
    {"otherReadable", leftRecord, 0604, Trust::Kept},
    {"symlinked", leftRecord, 0600, Trust::NotRead, true},
    {"foreignOwned", leftRecord, 0600, Trust::NotRead, false, true},
};

class BadJournal : public Journal, public ::testing::WithParamInterface<BadStateCase> {};

TEST_P(BadJournal, IsNeverTrustedBlindly) {
    const BadStateCase &bad = GetParam();
    if (bad.foreignOwned && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    QTemporaryDir elsewhere;
    const QString written =
        bad.symlinked ? elsewhere.filePath(QStringLiteral("target")) : journalFile();
    ASSERT_TRUE(writeFileWithMode(written, bad.content, bad.mode));
    if (bad.symlinked) {
        ASSERT_EQ(::symlink(QFile::encodeName(written).constData(),
                            QFile::encodeName(journalFile()).constData()),
                  0);
    }
    // A user namespace that maps root alone (the emulated architectures' runs)
    // has no other user to give the file to.
    if (bad.foreignOwned && ::chown(QFile::encodeName(written).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "no other user to give the file to here: " << std::strerror(errno);

    auto client = openClient();
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"Журнал платежей"}));

    // A kept record costs one more request, the reversal, ahead of the sale. Its reply must come
    // first in the script, or the reversal would take the answer meant for the sale.
    if (bad.record == Trust::Kept)
        service.reply(accepted());
    service.reply(paid("7020"));
    service.reply(accepted());
    // From here on this local hides the function of the same name, so the replies have to be built
    // above.
    const Interface::RequestResult paid = client->payment(sale());
    const QStringList trail = service.trail(base);
    ASSERT_FALSE(trail.isEmpty());
    // Comparing two truth values checks both directions: the reversal comes first where the record
    // is kept, and not where it is not read.
    EXPECT_EQ(trail.first() == QStringLiteral("DELETE payment/reversal/77/7007"),
              bad.record == Trust::Kept)
        << trail.join(", ").toStdString();
    // The till goes on selling, with a journal of its own again.
    EXPECT_EQ(paid.paymentId, QStringLiteral("7020"));
    // lstat and not stat: a link still in place must be seen as a link, which fails S_ISREG, and
    // not as the regular file behind it.
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(journalFile()).constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    if (bad.symlinked) {
        EXPECT_EQ(readAll(written), bad.content) << "the link's target is never written";
    }
}

INSTANTIATE_TEST_SUITE_P(States, BadJournal, ::testing::ValuesIn(badStates), RowName());

// -- setting a file aside ----------------------------------------------------

const QByteArray recordsAndIds =
    "clickpass-journal 2\n"
    R"(ids {"service":"77","ids":["6001","6002"]})"
    "\n"
    R"(payment {"n":4,"sum":2500,"cashbox":"K-07","time":1766000000000,"service":"77","url":"http://127.0.0.1:9/api/"})"
    "\n"
    R"(id {"n":4,"id":"7007"})"
    "\n";

// What was read is in the new file and in the guard, counted truly; the old
// file is kept beside it, whole.
TEST_F(Journal, ASetAsideFileLosesNothingItHeld) {
    ASSERT_TRUE(writeFileWithMode(journalFile(), recordsAndIds, 0640));
    auto client = openClient();
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT,
                        {"не принят как есть", "записей: 1", "номеров: 3", "journal.bad.1"}));
    // On disk: the new file holds the record and every id; the old one is kept.
    const QByteArray journal = readAll(journalFile());
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("7007")), 1) << journal.constData();
    for (const char *id : {"6001", "6002", "7007"})
        EXPECT_TRUE(journal.contains(QByteArray("\"") + id + "\"")) << id;
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("journal.bad.1"))), recordsAndIds);
    // A replayed earlier id is refused, not confirmed as a second sale.
    service.reply(accepted());
    service.reply(paid("6002"));
    EXPECT_EQ(client->payment(sale()).message.id(), QStringLiteral("requestRepeatedPaymentId"));
    EXPECT_FALSE(service.trail(base).contains(QStringLiteral("POST click_pass/confirm")));
}

TEST_F(Journal, ASetAsideNeverReplacesAnEarlierOne) {
    ASSERT_TRUE(
        writeFileWithMode(folder.filePath(QStringLiteral("journal.bad.1")), "earlier\n", 0600));
    ASSERT_TRUE(writeFileWithMode(journalFile(), recordsAndIds, 0640));
    openClient();
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("journal.bad.1"))), QByteArray("earlier\n"));
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("journal.bad.2"))), recordsAndIds);
}

// With every name taken the file is not set aside, and the journal is not
// used rather than its file replaced.
TEST_F(Journal, WithFourFilesSetAsideTheFileStaysAndTheJournalIsNotUsed) {
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(writeFileWithMode(folder.filePath(QStringLiteral("journal.bad.%1").arg(i)),
                                      "earlier\n", 0600));
    ASSERT_TRUE(writeFileWithMode(journalFile(), recordsAndIds, 0640));
    auto client = openClient();
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"Отложить его некуда", "4", "journal.bad.1"}));
    EXPECT_EQ(readAll(journalFile()), recordsAndIds);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("journal.bad.5"))));
    service.reply(paid("7301"));
    service.reply(accepted());
    EXPECT_TRUE(client->payment(sale()).success);
    EXPECT_EQ(readAll(journalFile()), recordsAndIds);
}

// Nothing of a symbolic link is read, so it is moved aside itself, never
// followed; where even that fails the journal is not used.
TEST_F(Journal, ALinkInTheJournalsPlaceIsMovedAsideUnfollowed) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    ASSERT_TRUE(writeFileWithMode(target, recordsAndIds, 0600));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(journalFile()).constData()),
              0);
    {
        FileCallsRecorder disk;
        disk.failFirst(QStringLiteral("rename journal journal.bad.1"), EXDEV);
        auto client = openClient();
        EXPECT_TRUE(anyLine(capture, Level::ERROR_INT,
                            {"не отложен", QStringLiteral("errno %1").arg(EXDEV)}));
        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(journalFile()).constData(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "left where it was";
    }
    openClient();
    struct stat status = {};
    ASSERT_EQ(
        ::lstat(QFile::encodeName(folder.filePath(QStringLiteral("journal.bad.1"))).constData(),
                &status),
        0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(readAll(target), recordsAndIds) << "the link's target is never written";
}

struct SetAsideCrash {
    const char *name;
    const char *call;
};

const SetAsideCrash setAsideCrashes[] = {
    {"open", "open journal.tmp"},   {"write", "write journal.tmp"}, {"fsync", "fsync journal.tmp"},
    {"close", "close journal.tmp"}, {"link", "link journal"},       {"rename", "rename"},
    {"folderSync", "fsync ."},
};

class SetAsideCut : public Journal, public ::testing::WithParamInterface<SetAsideCrash> {};

// The set-aside stops at a step (as a power cut or a failing disk stops it):
// the folder holds the old file or the new one, and the next start finds the
// record and the ids in it. A set-aside that failed is not reported as done.
TEST_P(SetAsideCut, LeavesTheOldFileOrTheNewOneReadable) {
    ASSERT_TRUE(writeFileWithMode(journalFile(), recordsAndIds, 0640));
    {
        FileCallsRecorder disk;
        disk.failAt(1, QString::fromLatin1(GetParam().call), EIO);
        openClient();
        ASSERT_EQ(disk.failures, 1) << disk.calls.join(", ").toStdString();
        const bool replaced = disk.calls.contains(QStringLiteral("rename journal.tmp journal"));
        EXPECT_EQ(anyLine(capture, Level::ERROR_INT, {"прежний файл отложен"}), replaced);
        EXPECT_EQ(anyLine(capture, Level::ERROR_INT, {"не отложен"}), !replaced);
    }
    capture.clear();
    auto restarted = openClient();
    service.reply(accepted());
    PaymentProcessingRequest other;
    other.rrn = QStringLiteral("59");
    service.reply(accepted());
    restarted->cancel(other);
    EXPECT_EQ(service.trail(base).first(), QStringLiteral("DELETE payment/reversal/77/7007"));
    service.sent.clear();
    service.reply(paid("6001"));
    EXPECT_EQ(restarted->payment(sale()).message.id(), QStringLiteral("requestRepeatedPaymentId"));
}

INSTANTIATE_TEST_SUITE_P(Steps, SetAsideCut, ::testing::ValuesIn(setAsideCrashes), RowName());

// -- compaction -------------------------------------------------------------------

// Appended steps grow the file to the stated size, then it is written anew
// with what it holds: the held record and the ids survive, the file stays
// below the bound.
TEST_F(Journal, TheFileIsWrittenAnewAtItsSizeWithNothingLost) {
    auto client = openClient();
    service.reply(paid("7401"));
    service.failTransport(2, timeoutText);
    service.failTransport(2, timeoutText);
    ASSERT_EQ(client->payment(sale()).message.id(), QStringLiteral("requestPaymentStateUnknown"));
    client->setJournalClock([] { return Q_INT64_C(4102444800000); });
    int issued = 100000;
    qint64 largest = 0;
    bool shrank = false;
    qint64 previous = 0;
    service.answerWith([&](const SentRequest &request) {
        ScriptedReply reply;
        if (request.url.path().endsWith(QLatin1String("click_pass/payment")))
            reply.body = QJsonDocument(paid(QString::number(++issued))).toJson();
        else if (request.url.path().contains(QLatin1String("reversal")))
            reply.errorStatus = 2;
        else
            reply.body = QJsonDocument(accepted()).toJson();
        return reply;
    });
    for (int i = 0; i < 2500 && !shrank; ++i) {
        ASSERT_TRUE(client->payment(sale()).success) << i;
        const qint64 size = QFileInfo(journalFile()).size();
        largest = std::max(largest, size);
        shrank = size < previous;
        previous = size;
    }
    EXPECT_TRUE(shrank) << "never written anew";
    EXPECT_LE(largest, 256 * 1024);
    const QByteArray journal = readAll(journalFile());
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("7401")), 1);
    client.reset();
    auto restarted = openClient();
    EXPECT_FALSE(anyLine(capture, Level::ERROR_INT, {"не принят"}));
    service.sent.clear();
    service.reply(accepted());
    service.reply(paid(QString::number(issued)));
    EXPECT_EQ(restarted->payment(sale()).message.id(), QStringLiteral("requestRepeatedPaymentId"));
    EXPECT_EQ(service.trail(base).first(), QStringLiteral("DELETE payment/reversal/77/7401"));
}

// -- the folder and the lock ------------------------------------------------

TEST_F(Journal, ASecondProcessRunsWithoutTheJournalAndSaysSo) {
    auto holder = openClient();
    auto second = openClient();
    EXPECT_TRUE(anyLine(capture, Level::WARN_INT, {folder.path(), "другим процессом"}));
    // The second one's payment in an unknown state leaves nothing on disk.
    service.reply(paid("7030"));
    service.failTransport(2, timeoutText);
    service.failTransport(2, timeoutText);
    second->payment(sale());
    EXPECT_FALSE(readAll(journalFile()).contains("\"7030\""));

    capture.clear();
    auto third = openClient();
    EXPECT_FALSE(anyLine(capture, Level::WARN_INT, {folder.path()})) << "one warning per process";
}

struct FolderState {
    const char *name;
    mode_t mode;
    bool foreignOwned;
    const char *problem;
};

const FolderState unusableFolders[] = {
    {"groupWritable", 0770, false, "другие пользователи"},
    {"otherWritable", 0703, false, "другие пользователи"},
    {"foreignOwned", 0700, true, "другому пользователю"},
};

class UnusableFolder : public Journal, public ::testing::WithParamInterface<FolderState> {};

// Another user who may write the folder could put a journal there that
// reverses sales: such a folder is not used, and the till says so.
TEST_P(UnusableFolder, IsNotUsedAndNothingIsWrittenInIt) {
    const QString made = folder.filePath(QStringLiteral("journal-folder"));
    ASSERT_EQ(::mkdir(QFile::encodeName(made).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), GetParam().mode), 0);
    if (GetParam().foreignOwned &&
        (::geteuid() != 0 || ::chown(QFile::encodeName(made).constData(), 65534, 65534) != 0))
        GTEST_SKIP() << "no other user to give the folder to here";
    ClientUnderTest client;
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    client.openJournal(made);
    EXPECT_TRUE(anyLine(capture, Level::WARN_INT, {made, "не используется", GetParam().problem}));
    service.reply(paid("7501"));
    service.reply(accepted());
    EXPECT_TRUE(client.payment(sale()).success);
    EXPECT_TRUE(QDir(made).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(States, UnusableFolder, ::testing::ValuesIn(unusableFolders), RowName());

TEST_F(Journal, AFolderThatCannotBeMadeIsNamedWithItsErrno) {
    ASSERT_TRUE(writeFileWithMode(folder.filePath(QStringLiteral("plain")), "x", 0600));
    const QString below = folder.filePath(QStringLiteral("plain/journal"));
    ClientUnderTest client;
    client.openJournal(below);
    EXPECT_TRUE(anyLine(capture, Level::WARN_INT,
                        {below, "не используется", QStringLiteral("errno %1").arg(ENOTDIR)}));
}

// The ids guard the service that gave them: another service id's ids neither
// refuse its replies nor are forgotten.
TEST_F(Journal, TheRememberedIdsAreKeptPerServiceId) {
    {
        auto client = openClient();
        service.reply(paid("7601"));
        service.reply(accepted());
        ASSERT_TRUE(client->payment(sale()).success);
    }
    {
        ClientUnderTest other(Interface::ConfirmModeOn);
        other.serviceId = QStringLiteral("78");
        other.appliedConfirmMode = Interface::ConfirmModeOn;
        other.openJournal(folder.path());
        service.reply(paid("7601"));
        service.reply(accepted());
        EXPECT_TRUE(other.payment(sale()).success) << "an id of service 77 is no repeat at 78";
    }
    // On disk: the ids of both services, each under its own.
    const QByteArray journal = readAll(journalFile());
    EXPECT_TRUE(journal.contains(R"("service":"77")")) << journal.constData();
    EXPECT_TRUE(journal.contains(R"("service":"78")")) << journal.constData();
    auto back = openClient();
    service.reply(paid("7601"));
    EXPECT_EQ(back->payment(sale()).message.id(), QStringLiteral("requestRepeatedPaymentId"));
}

TEST_F(Journal, ATillWithoutAUsableFolderSellsAsBefore) {
    QTemporaryDir other;
    const QString link = folder.filePath(QStringLiteral("linked"));
    // The folder named to the client is itself a link. Its target is an ordinary folder, but the
    // client does not follow the link and must leave the target empty.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(other.path()).constData(), QFile::encodeName(link).constData()),
        0);
    ClientUnderTest client;
    client.appliedConfirmMode = Interface::ConfirmModeOn;
    client.openJournal(link);
    EXPECT_TRUE(anyLine(capture, Level::WARN_INT, {link, "без него"}));
    service.reply(paid("7040"));
    service.reply(accepted());
    EXPECT_TRUE(client.payment(sale()).success);
    EXPECT_EQ(service.trail(base),
              (QStringList{"POST click_pass/payment", "POST click_pass/confirm"}));
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Journal, AMissingFolderIsMadePrivate) {
    const QString made = folder.filePath(QStringLiteral("journal-folder"));
    ClientUnderTest client;
    client.openJournal(made);
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// -- the file's bounds --------------------------------------------------------

TEST(JournalContent, KeepsTheMostRecentIdsAndEveryRecord) {
    clickpass::JournalContent content;
    for (int i = 0; i < 4096 + 10; ++i)
        content.paymentIds[QStringLiteral("77")]
            << QString::number(Q_INT64_C(9223372036854775807) - i);
    for (int i = 0; i < 64; ++i) {
        clickpass::JournalRecord record;
        record.number = i + 1;
        record.paymentId = QString::number(Q_INT64_C(9223372036854775807) - i);
        record.sum = -2147483647 - 1;
        record.cashboxCode = QString(300, QChar(0x1));
        record.timeMs = Q_INT64_C(4102444800000);
        record.stateUnknownTold = true;
        record.serviceId = QString(300, QLatin1Char('7'));
        record.serviceUrl = QStringLiteral("https://") + QString(600, QLatin1Char('u'));
        content.records.push_back(record);
    }
    const QByteArray bytes = clickpass::encodeJournal(content);
    EXPECT_LT(bytes.size(), 160 * 1024) << "the largest file docs/reliability.md states";
    const clickpass::DecodedJournal decoded = clickpass::decodeJournal(bytes);
    EXPECT_EQ(decoded.unreadableLines, 0);
    const QStringList ids = decoded.content.paymentIds.value(QStringLiteral("77"));
    ASSERT_EQ(ids.size(), 4096);
    EXPECT_EQ(ids.last(), content.paymentIds.value(QStringLiteral("77")).last());
    ASSERT_EQ(decoded.content.records.size(), std::size_t(64));
    EXPECT_EQ(decoded.content.records.front().paymentId, content.records.front().paymentId);
    EXPECT_EQ(decoded.content.records.back().sum, content.records.back().sum);
    EXPECT_TRUE(decoded.content.records.back().stateUnknownTold);
    EXPECT_EQ(decoded.content.records.back().serviceUrl.size(), 256);
}

// -- the file's steps -----------------------------------------------------------

// A step that names no record, a record named twice or an id in another
// spelling is not trusted: the file is set aside rather than read into a
// wrong state.
struct UnreadableLine {
    const char *name;
    QByteArray line;
};

const UnreadableLine unreadableLines[] = {
    {"idOfNoRecord", R"(id {"n":2,"id":"5"})"},
    {"recordNamedTwice", R"(payment {"n":1,"sum":100,"cashbox":"K","time":1})"},
    {"idWithALeadingZero", R"(id {"n":1,"id":"05"})"},
    {"idWithASign", R"(id {"n":1,"id":"+5"})"},
    {"idAsANumber", R"(id {"n":1,"id":5})"},
    {"endOfNoRecord", R"(end {"n":3})"},
    {"unknownOfNoRecord", R"(unknown {"n":3})"},
    {"rememberedIdWithZeros", R"(ids {"service":"77","ids":["007"]})"},
    {"recordIdWithASpace", R"(payment {"n":4,"id":" 5","sum":1,"cashbox":"K","time":1})"},
    {"unknownKeyword", R"(refund {"n":1})"},
};

class JournalLine : public ::testing::TestWithParam<UnreadableLine> {};

TEST_P(JournalLine, IsUnreadableAndChangesNothing) {
    const QByteArray head =
        "clickpass-journal 2\n"
        R"(payment {"n":1,"sum":100,"cashbox":"K","time":1,"service":"77","url":""})"
        "\n";
    const clickpass::DecodedJournal decoded =
        clickpass::decodeJournal(head + GetParam().line + "\n");
    EXPECT_EQ(decoded.unreadableLines, 1);
    ASSERT_EQ(decoded.content.records.size(), std::size_t(1));
    EXPECT_EQ(decoded.content.records.front().paymentId, QString());
    EXPECT_TRUE(decoded.content.paymentIds.value(QStringLiteral("77")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lines, JournalLine, ::testing::ValuesIn(unreadableLines), RowName());

// The journal an earlier version wrote, one whole file per step, is read and
// written anew at the first open: its record is reversed, its ids guard.
TEST_F(Journal, AJournalOfTheEarlierFormatIsCarriedOver) {
    ASSERT_TRUE(writeFileWithMode(
        journalFile(),
        "clickpass-journal 1\n"
        R"(payment {"cashbox":"K-07","id":"7007","sum":2500,"time":1766000000000})"
        "\n"
        R"(payment {"cashbox":"K-08","id":"","sum":300,"time":1766000000000})"
        "\nid 6001\nid 7007\n",
        0600));
    auto client = openClient();
    EXPECT_TRUE(
        anyLine(capture, Level::INFO_INT, {"прежнего формата", "записей: 1", "номеров: 2"}));
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {"3.00", "K-08", "без ответа сервера"}));
    // On disk: the new format, the record and the ids in it.
    const QByteArray journal = readAll(journalFile());
    EXPECT_TRUE(journal.startsWith("clickpass-journal 2\n")) << journal.constData();
    EXPECT_EQ(heldRecordsOf(journal, QStringLiteral("7007")), 1);
    EXPECT_TRUE(journal.contains(R"("6001")")) << journal.constData();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("journal.bad.1"))));

    service.reply(accepted());
    service.reply(paid("6001"));
    const Interface::RequestResult replayed = client->payment(sale());
    EXPECT_EQ(service.trail(base).first(), QStringLiteral("DELETE payment/reversal/77/7007"));
    EXPECT_EQ(replayed.message.id(), QStringLiteral("requestRepeatedPaymentId"));
}

} // namespace
