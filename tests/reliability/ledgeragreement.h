#pragma once

#include "till.h"

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace reliability {

// Payments whose lost reply the protocol cannot show the host: the service
// acted, the host was told the operation failed.
struct LostReplies {
    QSet<QString> confirmed; // a confirmation carried out
    QSet<QString> reversed;  // a reversal carried out
};

// Every way the service's ledger ("payments" of GET /_sandbox/ledger)
// disagrees with what the host was told; empty when they agree.
QStringList ledgerDisagreements(const QJsonArray &payments, const HostRecord &told,
                                const LostReplies &lost = {});

} // namespace reliability
