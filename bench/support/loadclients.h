#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bench {

struct LoadTarget {
    std::uint16_t port = 0;
    QString merchantUserId = QStringLiteral("1001");
    QByteArray secretKey = "sandbox-secret";
};

struct LoadOutcome {
    // Requests that got an HTTP reply, and those closed or reset without one.
    std::uint64_t answered = 0;
    std::uint64_t unanswered = 0;
    // Payments the service made (error_code 0).
    std::uint64_t paid = 0;
    double seconds = 0.0;
};

// `clients` clients at once on 127.0.0.1, each `rounds` times a token request
// and then a signed payment with that token, each request on a connection of
// its own (no keep-alive), the next one sent as soon as the last is answered
// or lost. Driven from a few threads of epoll, so that the clients' side costs
// far less than the server's.
LoadOutcome runLoadClients(const LoadTarget &target, int clients, int rounds);

} // namespace bench
