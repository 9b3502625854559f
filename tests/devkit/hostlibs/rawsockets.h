#pragma once

#include <arpa/inet.h>

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// A loopback socket bound to an ephemeral port.
class LoopbackSocket {
public:
    LoopbackSocket() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { close(); }
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    // Connections wait in the backlog until answerOnce takes one; without it
    // nobody ever reads or answers them.
    void listen() { ::listen(fd, 8); }
    // Takes one connection (listen first), reads its request head and answers with reply.
    // Gives the head as received; empty when nobody came within the limit.
    std::string answerOnce(const std::string &reply) { return answerRepeating(reply, "", 0); }
    // The same, but after start sends repeated again and again, until the
    // client stops reading or about limit bytes have gone out.
    std::string answerRepeating(const std::string &start, const std::string &repeated,
                                size_t limit) {
        const int connection = acceptWithinLimit();
        if (connection < 0)
            return std::string();
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<size_t>(got));
        }
        bool open = ::send(connection, start.data(), start.size(), MSG_NOSIGNAL) >= 0;
        for (size_t sent = 0; open && !repeated.empty() && sent < limit; sent += repeated.size())
            open = ::send(connection, repeated.data(), repeated.size(), MSG_NOSIGNAL) >= 0;
        ::close(connection);
        return head;
    }
    // Takes one connection (listen first) and answers with reply as soon as any
    // bytes come, as a plain server does with a TLS handshake it cannot read.
    // Gives the bytes received.
    std::string answerFirstBytes(const std::string &reply) {
        const int connection = acceptWithinLimit();
        if (connection < 0)
            return std::string();
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(connection);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }
    // A connection whose reads and writes give up after a limit, so that a
    // test never hangs on a client that went away; -1 when nobody came. The
    // limit is far above a client's start on a busy or emulated machine.
    int acceptWithinLimit() {
        timeval wait{limitSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        const int connection = ::accept(fd, nullptr, nullptr);
        if (connection >= 0) {
            ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
            ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
        }
        return connection;
    }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int port = 0;
    static constexpr time_t limitSeconds = 60;

private:
    int fd = -1;
};
