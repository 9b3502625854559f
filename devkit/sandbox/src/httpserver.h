#pragma once

#include "httpconnection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

// Not cpp-httplib: a fault plan must close a connection without a byte or hold
// it open without an answer, and cpp-httplib writes a reply for every request a
// handler returns; a handler that waits would also hold up its stop. Here a held
// connection ends when the client leaves or the server stops.
//
// A small HTTP/1.1 server: one request per connection, answered by a fixed pool
// of worker threads. Connections beyond what the pool and its queue hold are
// closed at once, so a flood cannot grow it without bound.
class HttpServer {
public:
    HttpServer(HttpHandler handler, HttpLimits limits = {}, std::size_t workerCount = 32);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    void setRejectObserver(HttpRejectObserver observer) { onReject = std::move(observer); }

    // Binds an IPv4 address ("localhost" means 127.0.0.1); port 0 picks a free one.
    bool listen(const std::string &host, std::uint16_t port, std::string &error);
    std::string boundHost() const { return host; }
    std::uint16_t boundPort() const { return port; }

    void start();
    // Ends every wait, held connections included, and joins the threads.
    void stop();

private:
    void acceptLoop();
    void workerLoop();

    HttpHandler handler;
    HttpRejectObserver onReject;
    HttpLimits limits;
    std::size_t workerCount;
    std::size_t maxPending;

    int listenFd = -1;
    int wakeFd = -1;
    std::string host;
    std::uint16_t port = 0;

    std::mutex mutex;
    std::condition_variable queued;
    std::deque<int> pending;
    bool stopping = false;
    std::thread acceptor;
    std::vector<std::thread> workers;
};

} // namespace sandbox
