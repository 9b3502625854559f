// The journal's disk failing under a payment: each system call of each save a
// payment makes, failed once or from then on, in both modes, with the real
// REST client paying at a sandbox of its own. Whatever fails, the sandbox's
// ledger holds no charge for a sale the host was not told succeeded, and no
// sale the host holds as paid is left uncharged or reversed, in the same call
// or after a restart.

#include "clientundertest.h"
#include "filecallsrecorder.h"
#include "journalfixture.h"
#include "qtprinters.h"
#include "rowname.h"
#include "sandboxprocess.h"

#include "journalreplay.h"
#include "mockfactory.h"
#include "restclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>

namespace {

using namespace journaltest;
using clickpass::Interface;
using Level = Log4Qt::Level;

// A sale with a token of its own: the sandbox takes each token once.
PaymentProcessingRequest freshSale(qint32 sum = 2500) {
    static int issued = 0;
    return tokenPayment(sum, QStringLiteral("88001122%1").arg(++issued, 4, 10, QLatin1Char('0')),
                        QStringLiteral("K-07"));
}

// A sandbox of its own, the real REST client and a journal folder.
class ServiceBooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
        MockFactory<RestClient>::creator = &MockFactory<RestClient>::defaultCreator;
    }
    void TearDown() override { MockFactory<RestClient>::creator = previousCreator; }

    QString journalFile() const { return folder.filePath(QStringLiteral("journal")); }

    // A client as init would make it from settings naming the sandbox, its
    // confirmation mode set on the sandbox before the journal is opened.
    std::unique_ptr<ClientUnderTest> openClient(bool confirmationOn) {
        auto client = std::make_unique<ClientUnderTest>(sandbox.clientSettings(confirmationOn));
        const Interface::RequestResult switched = client->switchConfirmMode();
        EXPECT_TRUE(switched.success) << switched.message.ru().toStdString();
        client->openJournal(folder.path());
        return client;
    }

    int requestCount() const { return serviceRequests().size(); }

    // "VERB path below the service url" of the service requests from `first` on.
    QStringList trailFrom(int first) const {
        const QString prefix = QUrl(sandbox.url()).path();
        QStringList trail;
        const QJsonArray requests = serviceRequests();
        for (int i = first; i < requests.size(); ++i) {
            const QJsonObject request = requests[i].toObject();
            trail << request.value("verb").toString() + ' ' +
                         request.value("path").toString().mid(prefix.size());
        }
        return trail;
    }

    // The sandbox's payments that disagree with what the host was told: a
    // charge without a sale, and a sale that is not (or no longer) charged.
    QStringList disagreements(const QSet<QString> &toldSuccess) const {
        const std::optional<QJsonArray> payments = sandbox.payments();
        if (!payments)
            return {"the ledger could not be read: " + sandbox.readFailure()};
        QStringList wrong;
        QSet<QString> taken;
        for (const QJsonValue &value : *payments) {
            const QString id = value.toObject().value("id").toString();
            const QString state = value.toObject().value("state").toString();
            taken.insert(id);
            if (state == QLatin1String("confirmed") && !toldSuccess.contains(id))
                wrong << "charged without a sale: " + id;
            if (toldSuccess.contains(id) && state != QLatin1String("confirmed"))
                wrong << "a paid sale " + state + ": " + id;
        }
        for (const QString &id : toldSuccess) {
            if (!taken.contains(id))
                wrong << "told success, no payment: " + id;
        }
        return wrong;
    }

    QTemporaryDir folder;
    e2e::SandboxProcess sandbox;
    LogCapture capture;

private:
    QJsonArray serviceRequests() const {
        QJsonArray service;
        for (const QJsonValue &request :
             sandbox.requests().value_or(QJsonObject()).value("requests").toArray()) {
            if (!request.toObject().value("path").toString().startsWith("/_sandbox/"))
                service.append(request);
        }
        return service;
    }

    std::function<QSharedPointer<RestClient>()> previousCreator = MockFactory<RestClient>::creator;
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

class DiskFailure : public ServiceBooks, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(DiskFailure, MovesNoMoneyWrongly) {
    const DiskFault &fault = GetParam();
    QSet<QString> toldSuccess;
    {
        FileCallsRecorder disk;
        auto client = openClient(fault.confirmationOn);
        if (fault.layout == Layout::AfterASale) {
            const Interface::RequestResult first = client->payment(freshSale(100));
            ASSERT_TRUE(first.success) << first.message.ru().toStdString();
            toldSuccess.insert(first.paymentId);
        }
        disk.failAt(int(fault.step), QString::fromLatin1(fault.call), fault.error,
                    fault.fromThenOn);
        const int before = requestCount();
        const Interface::RequestResult answer = client->payment(freshSale());
        ASSERT_GT(disk.failures, 0) << disk.calls.join(", ").toStdString();
        if (answer.success)
            toldSuccess.insert(answer.paymentId);
        const QStringList trail = trailFrom(before);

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
                EXPECT_FALSE(trail.contains(QStringLiteral("POST click_pass/confirm")))
                    << trail.join(", ").toStdString();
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
        EXPECT_EQ(disagreements(toldSuccess).join("; ").toStdString(), "")
            << trail.join(", ").toStdString();
        // On disk: no record of a sale the host holds as paid.
        for (const QString &id : toldSuccess)
            EXPECT_EQ(heldRecordsOf(readAll(journalFile()), id), 0) << id.toStdString();
    }

    // Started again with a sound disk: whatever was left is settled, and the
    // till sells.
    const int before = requestCount();
    auto restarted = openClient(fault.confirmationOn);
    const Interface::RequestResult next = restarted->payment(freshSale(700));
    EXPECT_TRUE(next.success) << next.message.ru().toStdString();
    if (next.success)
        toldSuccess.insert(next.paymentId);
    EXPECT_EQ(disagreements(toldSuccess).join("; ").toStdString(), "")
        << trailFrom(before).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCallOfEverySave, DiskFailure, ::testing::ValuesIn(diskFaults()),
                         RowName());

// The reversal that a failed clear brings gets no answer either: the host is
// told the state is unknown, which the record left on disk then is.
TEST_F(ServiceBooks, AnUnclearedRecordWhoseReversalIsLostStaysAndIsSettledLater) {
    QString id;
    {
        FileCallsRecorder disk;
        auto client = openClient(true);
        disk.failAt(int(Step::End), QStringLiteral("write journal"), ENOSPC);
        ASSERT_TRUE(sandbox.fault(QStringLiteral("reversal"), QStringLiteral("drop")));
        const Interface::RequestResult answer = client->payment(freshSale());
        EXPECT_FALSE(answer.success);
        EXPECT_EQ(answer.message.id(), QStringLiteral("requestPaymentStateUnknown"));
        id = answer.paymentId;
        ASSERT_FALSE(id.isEmpty());
        // At the service: confirmed, the reversal dropped before it was acted on.
        EXPECT_EQ(sandbox.payment(id).value_or(QJsonObject()).value("state").toString(),
                  QStringLiteral("confirmed"));
        // On disk: the record of the payment, marked as answered unknown.
        const QByteArray journal = readAll(journalFile());
        EXPECT_EQ(heldRecordsOf(journal, id), 1) << journal.constData();
        EXPECT_TRUE(journal.contains("\"unknown\":true")) << journal.constData();
    }
    auto restarted = openClient(true);
    EXPECT_TRUE(restarted->payment(freshSale(700)).success);
    EXPECT_EQ(sandbox.payment(id).value_or(QJsonObject()).value("state").toString(),
              QStringLiteral("reversed"));
    EXPECT_TRUE(anyLine(capture, Level::ERROR_INT, {id, "состояние неизвестно", "отменён"}));
    EXPECT_EQ(heldRecordsOf(readAll(journalFile()), id), 0);
}

} // namespace
