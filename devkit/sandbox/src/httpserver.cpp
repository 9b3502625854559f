/*
 * One acceptor thread takes connections off the listening socket and queues them, and the worker
 * threads empty that queue, a worker handling one connection at a time. The mutex guards the queue
 * and the stopping flag, while an eventfd wakes the acceptor's poll and is handed on with each
 * connection served. Call listen before start, since the threads use the descriptors that listen
 * opens.
 */
#include "httpserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandbox {

// The queue bound comes from the corrected member: 32 workers allow 128 waiting connections, and a
// count of 0 becomes one worker with room for 4.
HttpServer::HttpServer(HttpHandler handler, HttpLimits limits, std::size_t workerCount)
    : handler(std::move(handler))
    , limits(limits)
    , workerCount(workerCount == 0 ? 1 : workerCount)
    , maxPending(4 * this->workerCount) {}

HttpServer::~HttpServer() {
    // The threads use both descriptors, so they are joined before either is closed.
    stop();
    if (listenFd >= 0)
        close(listenFd);
    if (wakeFd >= 0)
        close(wakeFd);
}

bool HttpServer::listen(const std::string &hostName, std::uint16_t wantedPort, std::string &error) {
    const std::string address = hostName == "localhost" ? "127.0.0.1" : hostName;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(wantedPort);
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        error = "not an IPv4 address: " + hostName;
        return false;
    }
    wakeFd = eventfd(0, EFD_CLOEXEC);
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (wakeFd < 0 || listenFd < 0) {
        error = std::string("cannot create socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(listenFd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 ||
        ::listen(listenFd, 128) != 0) {
        error = "cannot listen on " + hostName + ":" + std::to_string(wantedPort) + ": " +
                std::strerror(errno);
        return false;
    }
    // With port 0 the kernel picks the port during bind, so the real one is read back from the
    // socket.
    socklen_t length = sizeof where;
    getsockname(listenFd, reinterpret_cast<sockaddr *>(&where), &length);
    host = address;
    port = ntohs(where.sin_port);
    return true;
}

void HttpServer::start() {
    for (std::size_t i = 0; i < workerCount; ++i)
        workers.emplace_back(&HttpServer::workerLoop, this);
    acceptor = std::thread(&HttpServer::acceptLoop, this);
}

void HttpServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        // Set under the mutex, so a worker between testing its condition and falling asleep cannot
        // miss the notification.
        stopping = true;
    }
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        // The counter stays non-zero, so every later poll on it wakes too.
        if (write(wakeFd, &one, sizeof one) < 0)
            std::perror("eventfd");
    }
    queued.notify_all();
    if (acceptor.joinable())
        acceptor.join();
    for (auto &worker : workers)
        worker.join();
    workers.clear();
    // No worker took these; with the threads joined, the queue needs no lock.
    for (int fd : pending)
        close(fd);
    pending.clear();
}

void HttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Tested before accepting, so a stop wins over connections that keep arriving.
        if (fds[1].revents != 0)
            return;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::unique_lock<std::mutex> lock(mutex);
        if (pending.size() >= maxPending) {
            lock.unlock();
            close(fd);
            continue;
        }
        pending.push_back(fd);
        lock.unlock();
        queued.notify_one();
    }
}

void HttpServer::workerLoop() {
    for (;;) {
        int fd;
        {
            std::unique_lock<std::mutex> lock(mutex);
            queued.wait(lock, [this] { return stopping || !pending.empty(); });
            // Stopping comes before queued work; what is left in the queue is closed by stop.
            if (stopping)
                return;
            fd = pending.front();
            pending.pop_front();
        }
        // Runs without the lock, so a held connection occupies this worker alone.
        serveConnection(fd, wakeFd, limits, handler, onReject);
    }
}

} // namespace sandbox
