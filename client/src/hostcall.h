#pragma once

#include "clickpassinterface.h"

namespace clickpass {

// Marks the operations that a host call starts with; the outermost one first
// reverses a payment the journal holds from an earlier call (one that never
// returned, or whose host was told its state is unknown), other than the one
// the call itself reverses.
class Interface::HostCall {
public:
    explicit HostCall(const Interface &client, const QString &reversedByThisCall = QString())
        : client(client) {
        if (client.hostCallDepth++ == 0)
            client.reverseLeftPayment(reversedByThisCall);
    }
    HostCall(const HostCall &) = delete;
    HostCall &operator=(const HostCall &) = delete;
    ~HostCall() { --client.hostCallDepth; }

private:
    const Interface &client;
};

} // namespace clickpass
