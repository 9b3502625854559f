/*
 * Turns raw fuzz bytes into a scripted conversation: the pieces between NUL bytes become, in
 * order, either a raw reply or a failed exchange.
 */
#include "fuzzinput.h"

#include "qtjsonleak.h"

namespace {
const QByteArray transportFailure("\x01", 1);
} // namespace

QList<QByteArray> splitReplies(const QByteArray &bytes) {
    // Empty input still gives one empty reply.
    return bytes.split('\0');
}

void scriptReplies(tests::doubles::ScriptedRestClient &client, const QList<QByteArray> &replies) {
    client.parseWith(parseJsonUnchecked);
    const tr::Tr noLink(QStringLiteral("fuzzTransport"), QStringLiteral("Нет связи"));
    for (const QByteArray &reply : replies) {
        if (reply == transportFailure)
            client.failTransport(7, noLink);
        else
            client.replyRaw(reply);
    }
}
