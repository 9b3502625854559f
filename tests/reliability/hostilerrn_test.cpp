// An RRN comes from the host's records, which an attacker may have written.
// Whatever it holds, a cancel addresses one reversal resource or nothing.

#include "e2e.h"
#include "rowname.h"

#include <QJsonArray>
#include <QUrl>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// One row of the table. The name labels the case, and the RRN is a template that the test body
// completes once a payment exists.
struct HostileRrn {
    const char *name;
    QString rrn; // "{paid}" stands for the id of a real, confirmed payment
};

const QString reversalPrefix = QStringLiteral("/v2/merchant/payment/reversal/77/");

// Between them the values use path separators, dot segments, query and fragment marks, a
// ready-made escape, excess length and non-ASCII text, alone or beside a real payment id. The long
// row cuts 4098 characters to 4096, so it ends in a single dot rather than in a slash.
std::vector<HostileRrn> hostileRrns() {
    return {
        {"Slash", "/"},
        {"DotDot", ".."},
        {"Dot", "."},
        {"Question", "?"},
        {"Hash", "#"},
        {"EncodedSlash", "%2F"},
        {"Long", QString("../").repeated(1366).left(4096)},
        {"NonAscii", "отмена/1"},
        {"PaidThenParent", "{paid}/.."},
        {"PaidThenQuery", "{paid}?x=1"},
        {"PaidThenFragment", "{paid}#x"},
        {"PaidThenEncodedSlash", "{paid}%2F"},
        {"ParentThenPaid", "../{paid}"},
        {"EscapeToConfirm", "../../../click_pass/confirm"},
    };
}

class HostileRrnTest : public ::testing::TestWithParam<HostileRrn> {};

// Makes a genuine payment first, so that a cancel which strays onto another resource has something
// to damage, then judges only the requests logged after it.
TEST_P(HostileRrnTest, CancelReachesOneReversalSegmentOrNothing) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
    TillRoot root;
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));
    PosHostSession session;
    ASSERT_TRUE(session.start(root.path())) << qPrintable(session.error());

    const auto paid = session.send(payLine(700, freshToken(), "CB-1"));
    ASSERT_TRUE(paid && paid->value("success").toBool());
    const QString paidId = paid->value("rrn").toString();
    // Works on a copy, because the parameter is const and replace() edits in place. Rows without
    // the placeholder pass through unchanged.
    const QString rrn = QString(GetParam().rrn).replace("{paid}", paidId);
    // Requests below this index belong to the payment and are left out of the check.
    const int requestsBefore = sandbox.requests()->value("requests").toArray().size();

    const auto cancelled = session.send(cancelLine(rrn));
    ASSERT_TRUE(cancelled.has_value()) << session.standardError().constData();
    EXPECT_FALSE(cancelled->value("success").toBool());
    EXPECT_FALSE(cancelled->value("message").toObject().value("ru").toString().isEmpty());

    const QJsonArray requests = sandbox.requests()->value("requests").toArray();
    int serviceRequests = 0;
    for (int at = requestsBefore; at < requests.size(); ++at) {
        const QJsonObject request = requests.at(at).toObject();
        const QString path = request.value("path").toString();
        // The sandbox's own control paths are not service calls, so they must not count towards
        // the one allowed request.
        if (path.startsWith("/_sandbox/"))
            continue;
        ++serviceRequests;
        EXPECT_EQ(request.value("verb").toString(), "DELETE");
        ASSERT_TRUE(path.startsWith(reversalPrefix)) << qPrintable(path);
        const QString segment = path.mid(reversalPrefix.size());
        EXPECT_FALSE(segment.contains('/')) << qPrintable(path);
        // Decoding once must give back the exact RRN. "%2F" has to travel as "%252F"; sent as it
        // stands it would decode to "/" and fail here.
        EXPECT_EQ(QUrl::fromPercentEncoding(segment.toUtf8()), rrn);
    }
    // Percent-encoding leaves dots alone, and URL handling may resolve a segment of only "." or
    // "..", so these two must send nothing. The whole value is compared: "../" followed by an id
    // still expects one request.
    const bool dotSegment = rrn == "." || rrn == "..";
    EXPECT_EQ(serviceRequests, dotSegment ? 0 : 1);
    // A cancel cut short at "?" or "#" would have reversed the real payment, which this would
    // reveal.
    EXPECT_EQ(sandbox.payment(paidId)->value("state").toString(), "confirmed");
    EXPECT_EQ(session.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Values, HostileRrnTest, ::testing::ValuesIn(hostileRrns()), RowName());

} // namespace
