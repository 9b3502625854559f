// Queued messages as the host keeps them: bytes read as a JSON object, turned
// into the variant map and handed to the processing object.
#include "fuzzinput.h"
#include "fuzzprocessing.h"
#include "fuzzrules.h"
#include "qtjsonleak.h"
#include "quietlogs.h"
#include "servicereplies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

namespace {

using tests::doubles::ScriptedRestClient;
using tests::doubles::SentRequest;

// The fields read here on their own, to hold the processing object to them.
struct FiscalMessage {
    bool known = false;
    QString rrn;
    QString qr;
};

// Looks the fields up apart from ClickPass::sendEnqueuedMessage, so that a slip in one of them
// shows as a mismatch. A missing or wrongly typed payload becomes an empty map, which leaves rrn
// and qr empty.
FiscalMessage readIndependently(const QVariantMap &message) {
    FiscalMessage read;
    read.known = message.value("messagetype").toString() == QLatin1String("sendofddata");
    const QVariantMap payload = message.value("payload").toMap();
    read.rrn = payload.value("rrn").toString();
    read.qr = payload.value("fiscalData").toMap().value("qr").toString();
    return read;
}

// Whether a JSON number (a double) carries the rrn as the very same integer.
bool isCarriedExactly(const QString &rrn) {
    // The round trip catches 9007199254740993, whose double reads back as 9007199254740992. That
    // second number survives the trip but is 2^53, shared by both, so the range stops one short of
    // it. An empty or non-numeric rrn fails through isNumber.
    bool isNumber = false;
    const qint64 id = rrn.toLongLong(&isNumber, 10);
    return isNumber && static_cast<qint64>(static_cast<double>(id)) == id &&
           id >= -(Q_INT64_C(1) << 53) + 1 && id <= (Q_INT64_C(1) << 53) - 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    silenceLogs();
    const QJsonDocument document =
        parseJsonUnchecked(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    // Bytes that parse to an array or to nothing end here; an empty object goes on and must send
    // nothing.
    if (!document.isObject())
        return 0;
    const QVariantMap message = document.object().toVariantMap();

    ScriptedRestClient script;
    // With an accepting reply scripted, the outcome depends on the message alone.
    script.reply(tests::doubles::accepted(QStringLiteral("ok")));
    FuzzProcessing till(true);
    const bool delivered = till.processing.sendEnqueuedMessage(message);

    const FiscalMessage expected = readIndependently(message);
    const bool sendable = expected.known && isCarriedExactly(expected.rrn);
    if (delivered != sendable)
        violated("a fiscal-data message is delivered when its id is carried exactly and the "
                 "service takes it, nothing else");
    // A false result is not enough: nothing may have gone out either.
    if (!sendable) {
        if (!script.sent.empty())
            violated("a message of another kind, or whose id a request cannot carry, sends "
                     "nothing");
        return 0;
    }
    // violated does not return, so front() below is reached only with exactly one request.
    if (script.sent.size() != 1u)
        violated("a fiscal-data message is sent once");
    const SentRequest &sent = script.sent.front();
    if (sent.url.path() != fuzzBasePath() + QLatin1String("payment/ofd_data/submit_qrcode"))
        violated("the fiscal data goes to its one resource");
    const QJsonObject body = sent.body.object();
    if (body.value("qrcode").toString() != expected.qr)
        violated("the QR text is sent as it was queued");
    // Compared as integers, so a queued "007" matches a payment_id of 7.
    if (body.value("payment_id").toVariant().toLongLong() != expected.rrn.toLongLong())
        violated("the payment id is the queued rrn");
    return 0;
}
