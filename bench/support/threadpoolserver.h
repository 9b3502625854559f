#pragma once

#include "httpconnection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// The sandbox's former server, kept as the baseline of the sandbox throughput
// benchmark: a fixed pool of workers, each holding one connection for its
// whole life (its waits included), a queue of four per worker, and every
// connection beyond that closed at once without an answer.
class ThreadPoolServer {
public:
    static constexpr std::size_t formerWorkerCount = 32;

    explicit ThreadPoolServer(sandbox::HttpHandler handler,
                              std::size_t workerCount = formerWorkerCount);
    ~ThreadPoolServer();
    ThreadPoolServer(const ThreadPoolServer &) = delete;
    ThreadPoolServer &operator=(const ThreadPoolServer &) = delete;

    // On 127.0.0.1, a free port.
    bool listen(std::string &error);
    std::uint16_t boundPort() const { return port; }

    void start();
    void stop();

private:
    void acceptLoop();
    void workerLoop();

    sandbox::HttpHandler handler;
    sandbox::HttpLimits limits;
    std::size_t workerCount;
    std::size_t maxPending;

    int listenFd = -1;
    int wakeFd = -1;
    std::uint16_t port = 0;

    std::mutex mutex;
    std::condition_variable queued;
    std::deque<int> pending;
    bool stopping = false;
    std::thread acceptor;
    std::vector<std::thread> workers;
};

} // namespace bench
