#pragma once

#include <cstdint>
#include <string>

// A loopback TCP connection for bytes that no HTTP client library would send.
class RawSocket {
public:
    explicit RawSocket(std::uint16_t port);
    ~RawSocket();
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    bool connected() const { return fd >= 0; }
    bool sendAll(const std::string &bytes);
    // Reads until the peer closes, `until` shows up, or timeoutMs passes.
    std::string receive(int timeoutMs, const std::string &until = std::string());

private:
    int fd = -1;
};
