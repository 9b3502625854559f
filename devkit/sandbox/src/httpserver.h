#pragma once

#include "httpconnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sandbox {

struct ServerCapacity {
    // One thread for each processor the machine offers, at least two.
    static std::size_t machineThreads();

    // Threads that serve connections and carry out their requests.
    std::size_t workers = machineThreads();
    // Connections served at once; one more is answered 503 and closed.
    std::size_t maxConnections = 4096;
};

// Told about each connection turned away for want of room: how many were open
// and how many have been turned away since the start, this one included.
using HttpOverloadObserver = std::function<void(std::size_t open, std::uint64_t refused)>;

// Not cpp-httplib: a fault plan must close a connection without a byte or hold
// it open without an answer, and cpp-httplib writes a reply for every request a
// handler returns; a handler that waits would also hold up its stop. Here a held
// connection ends when the client leaves or the server stops.
//
// A small HTTP/1.1 server: one request per connection. Each worker is an event
// loop over the sockets it accepted and carries out their requests itself, so a
// connection that waits (for its request, a delay, a hang, its reply to be
// read) holds no thread, and a handler that is quick keeps every loop moving.
class HttpServer {
public:
    HttpServer(HttpHandler handler, HttpLimits limits = {}, ServerCapacity capacity = {});
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Set before start; called on the workers, several at once.
    void setRejectObserver(HttpRejectObserver observer) { onReject = std::move(observer); }
    void setOverloadObserver(HttpOverloadObserver observer) { onOverload = std::move(observer); }

    // Binds an IPv4 address ("localhost" means 127.0.0.1); port 0 picks a free one.
    bool listen(const std::string &host, std::uint16_t port, std::string &error);
    std::string boundHost() const { return host; }
    std::uint16_t boundPort() const { return port; }

    void start();
    // Ends every wait, held connections included, and joins the threads. A
    // request held by a delay is then not carried out.
    void stop();

private:
    class Worker;

    // Whether one more connection may be served; counts it when so.
    bool admitOne();
    void releaseOne() { --openConnections; }
    void noteTurnedAway();

    HttpHandler handler;
    HttpRejectObserver onReject;
    HttpOverloadObserver onOverload;
    HttpLimits limits;
    ServerCapacity capacity;

    int listenFd = -1;
    // Written once, at the stop, and never read: every worker sees it readable.
    int stopFd = -1;
    std::string host;
    std::uint16_t port = 0;

    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> openConnections{0};
    std::atomic<std::uint64_t> refused{0};
    std::vector<std::unique_ptr<Worker>> workers;
};

} // namespace sandbox
