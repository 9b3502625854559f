#pragma once

#include "clickpassinterface.h"

namespace clickpass {

// Marks the operations that a host call starts with; the outermost one first
// reverses a payment that an earlier call left without an answer.
class Interface::HostCall {
public:
    explicit HostCall(const Interface &client)
        : client(client) {
        if (client.hostCallDepth++ == 0)
            client.reverseLeftPayment();
    }
    HostCall(const HostCall &) = delete;
    HostCall &operator=(const HostCall &) = delete;
    ~HostCall() { --client.hostCallDepth; }

private:
    const Interface &client;
};

} // namespace clickpass
