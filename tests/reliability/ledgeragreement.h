#pragma once

#include "till.h"

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace reliability {

// Reversals whose lost reply the protocol cannot show the host: the service
// reversed, the host was told the cancel failed.
struct LostReplies {
    QSet<QString> reversed;
};

// Every way the service's ledger ("payments" of GET /_sandbox/ledger)
// disagrees with what the host was told; empty when they agree. A confirmed
// payment the host was told failed is one, unless the host was told its state
// is unknown.
QStringList ledgerDisagreements(const QJsonArray &payments, const HostRecord &told,
                                const LostReplies &lost = {});

} // namespace reliability
