#pragma once

#include "httpconnection.h"
#include "workerpool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sandbox {

struct ServerCapacity {
    // Threads that run the handler.
    std::size_t workers = WorkerPool::machineSize();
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
// A small HTTP/1.1 server: one request per connection. One event loop owns the
// sockets, so a connection that waits (for its request, a delay, a hang, its
// reply to be read) holds no thread; the handler runs on a pool of workers.
class HttpServer {
public:
    HttpServer(HttpHandler handler, HttpLimits limits = {}, ServerCapacity capacity = {});
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Both are called on a worker, never on the event loop.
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
    using Clock = HttpConnection::Clock;
    struct Entry {
        std::unique_ptr<HttpConnection> connection;
        // What epoll watches now (0: not registered) and the deadline in `timers`.
        std::uint32_t watched = 0;
        Clock::time_point timer = Clock::time_point::max();
        bool counted = true;
    };

    void loop();
    void acceptAll();
    void admit(int fd, Clock::time_point now);
    void turnAway(int fd, Clock::time_point now);
    void onEvent(std::uint64_t id, std::uint32_t events);
    void takeFinished();
    void expireDeadlines();
    // After a connection acted: its work to the pool, its watch and timer
    // brought up to date, or it is forgotten once closed.
    void settle(std::uint64_t id, Entry &entry);
    void setAccepting(bool on);

    HttpHandler handler;
    HttpRejectObserver onReject;
    HttpOverloadObserver onOverload;
    HttpLimits limits;
    ServerCapacity capacity;

    int listenFd = -1;
    int wakeFd = -1;
    int epollFd = -1;
    std::string host;
    std::uint16_t port = 0;

    std::atomic<bool> stopping{false};
    std::thread eventLoop;
    std::unique_ptr<WorkerPool> workers;

    // The event loop's own.
    std::unordered_map<std::uint64_t, Entry> connections;
    std::set<std::pair<Clock::time_point, std::uint64_t>> timers;
    std::uint64_t nextId = 0;
    std::size_t openConnections = 0;
    std::uint64_t refused = 0;
    bool accepting = true;

    // Responses from the workers, for the event loop.
    std::mutex finishedMutex;
    std::vector<std::pair<std::uint64_t, HttpResponse>> finished;
};

} // namespace sandbox
