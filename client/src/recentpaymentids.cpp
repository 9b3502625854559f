/*
 * Remembers a limited number of ids: a set answers whether one is known, and a queue of the same
 * ids tells which is oldest.
 */
#include "recentpaymentids.h"

namespace clickpass {

// At least 1, since with 0 the first remember() would take the front of an empty queue.
RecentPaymentIds::RecentPaymentIds(int capacity)
    : capacity(capacity < 1 ? 1 : capacity) {}

bool RecentPaymentIds::remember(const QString &paymentId) {
    if (held.contains(paymentId))
        return false;
    // With capacity 2 and a, b held, c pushes out a.
    if (static_cast<int>(order.size()) == capacity) {
        held.remove(order.front());
        order.pop_front();
    }
    held.insert(paymentId);
    order.push_back(paymentId);
    return true;
}

QStringList RecentPaymentIds::inOrder() const {
    QStringList ids;
    ids.reserve(static_cast<int>(order.size()));
    for (const QString &id : order)
        ids.append(id);
    return ids;
}

} // namespace clickpass
