/*
 * Compares the service's payments with the host's record in both directions. The first pass walks
 * the ledger and checks amount, state and fiscal QR against what the host was told, collecting the
 * ids it meets; the second uses those ids to find paid entries the ledger lacks. Problems are
 * gathered as text rather than stopping at the first, so one payment can add several.
 */
#include "ledgeragreement.h"

#include "expectedamount.h"

#include <QJsonObject>

namespace reliability {

namespace {

// Asked only about payments the host was told succeeded. A reversal whose reply was lost counts
// like an acknowledged cancel.
QString expectedState(const QString &id, const HostRecord &told, const LostReplies &lost) {
    if (told.cancelled.contains(id) || lost.reversed.contains(id))
        return QStringLiteral("reversed");
    return QStringLiteral("confirmed");
}

} // namespace

QStringList ledgerDisagreements(const QJsonArray &payments, const HostRecord &told,
                                const LostReplies &lost) {
    QStringList problems;
    QSet<QString> seen;
    for (const QJsonValue &entry : payments) {
        const QJsonObject payment = entry.toObject();
        const QString id = payment.value("id").toString();
        const QString state = payment.value("state").toString();
        seen.insert(id);
        if (told.paid.contains(id)) {
            const QString amount = expectedAmountText(told.paid.value(id));
            if (payment.value("amount").toString() != amount)
                problems << QString("payment %1: amount %2, the host was told %3")
                                .arg(id, payment.value("amount").toString(), amount);
            const QString expected = expectedState(id, told, lost);
            if (state != expected)
                problems
                    << QString("payment %1: %2, the host expects it %3").arg(id, state, expected);
        } else if (state == "confirmed" && !told.stateUnknown.contains(id)) {
            // Reached only for ids missing from the paid map. In a state other than "confirmed"
            // such a payment is no disagreement, as the host holds no success for it.
            problems << QString("payment %1 is confirmed, the host was told it failed").arg(id);
        }
        // Stands apart from the branches above, so a delivered QR is compared whatever the
        // payment's state.
        if (told.delivered.contains(id) &&
            payment.value("qr").toString() != told.delivered.value(id))
            problems << QString("payment %1: fiscal QR not stored as delivered").arg(id);
    }
    for (auto it = told.paid.constBegin(); it != told.paid.constEnd(); ++it) {
        if (!seen.contains(it.key()))
            problems
                << QString("payment %1 was paid for the host, the service has none").arg(it.key());
    }
    return problems;
}

} // namespace reliability
