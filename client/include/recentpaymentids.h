#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>

namespace clickpass {

// The payment ids that the service has handed out to this client, the most
// recent ones only, so that a till that runs for months holds a fixed amount.
// An id seen again cannot belong to the payment being made.
class RecentPaymentIds {
public:
    static constexpr int defaultCapacity = 4096;

    explicit RecentPaymentIds(int capacity = defaultCapacity);

    // False when the id is already held; a new id is kept, and the oldest one
    // is forgotten when the bound is reached.
    bool remember(const QString &paymentId);
    bool contains(const QString &paymentId) const { return held.contains(paymentId); }

    // The ids held, the oldest first.
    QStringList inOrder() const;

private:
    int capacity;
    QSet<QString> held;
    std::deque<QString> order;
};

} // namespace clickpass
