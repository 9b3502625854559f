#include "httpserver.h"

#include "jsonreply.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandbox {

namespace {

constexpr std::uint64_t listenTag = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t wakeTag = listenTag - 1;
constexpr int eventsPerWait = 256;
// Accepts per turn of the loop, so that a flood of new connections cannot
// starve those already open.
constexpr int acceptsPerTurn = 256;

void wake(int fd) {
    const std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) < 0)
        std::perror("eventfd");
}

} // namespace

HttpServer::HttpServer(HttpHandler handler, HttpLimits limits, ServerCapacity capacity)
    : handler(std::move(handler))
    , limits(limits)
    , capacity(capacity) {
    if (this->capacity.workers == 0)
        this->capacity.workers = 1;
    if (this->capacity.maxConnections == 0)
        this->capacity.maxConnections = 1;
}

HttpServer::~HttpServer() {
    stop();
    for (int fd : {listenFd, wakeFd, epollFd}) {
        if (fd >= 0)
            close(fd);
    }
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
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (wakeFd < 0 || epollFd < 0 || listenFd < 0) {
        error = std::string("cannot create socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(listenFd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 ||
        ::listen(listenFd, SOMAXCONN) != 0) {
        error = "cannot listen on " + hostName + ":" + std::to_string(wantedPort) + ": " +
                std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof where;
    getsockname(listenFd, reinterpret_cast<sockaddr *>(&where), &length);
    host = address;
    port = ntohs(where.sin_port);
    epoll_event listenEvent{EPOLLIN, {}};
    listenEvent.data.u64 = listenTag;
    epoll_event wakeEvent{EPOLLIN, {}};
    wakeEvent.data.u64 = wakeTag;
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &listenEvent) != 0 ||
        epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &wakeEvent) != 0) {
        error = std::string("cannot watch the socket: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void HttpServer::start() {
    workers = std::make_unique<WorkerPool>(capacity.workers);
    eventLoop = std::thread(&HttpServer::loop, this);
}

void HttpServer::stop() {
    if (stopping.exchange(true))
        return;
    if (wakeFd >= 0)
        wake(wakeFd);
    if (eventLoop.joinable())
        eventLoop.join();
    // A response a worker still makes finds no connection to go to; the
    // lines of connections turned away are all printed.
    if (workers)
        workers->stop();
    connections.clear();
    timers.clear();
}

void HttpServer::loop() {
    epoll_event events[eventsPerWait];
    while (!stopping) {
        int timeoutMs = -1;
        if (!timers.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                timers.begin()->first - Clock::now());
            // Rounded up, so that the loop does not wake just before a deadline.
            timeoutMs = left.count() < 0
                            ? 0
                            : static_cast<int>(std::min<long long>(left.count() + 1, 60000));
        }
        const int ready = epoll_wait(epollFd, events, eventsPerWait, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            std::perror("epoll_wait");
            return;
        }
        for (int i = 0; i < ready; ++i) {
            const std::uint64_t tag = events[i].data.u64;
            if (tag == listenTag) {
                acceptAll();
            } else if (tag == wakeTag) {
                std::uint64_t count;
                if (read(wakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
                    std::perror("eventfd");
            } else {
                onEvent(tag, events[i].events);
            }
        }
        if (stopping)
            return;
        takeFinished();
        expireDeadlines();
    }
}

void HttpServer::acceptAll() {
    for (int i = 0; i < acceptsPerTurn; ++i) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            if (openConnections < capacity.maxConnections)
                admit(fd, Clock::now());
            else
                turnAway(fd, Clock::now());
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // Out of descriptors: the next connections wait in the backlog, not
        // closed, until one of those open goes.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            setAccepting(false);
        return;
    }
}

void HttpServer::setAccepting(bool on) {
    if (accepting == on)
        return;
    accepting = on;
    epoll_event event{on ? static_cast<std::uint32_t>(EPOLLIN) : 0u, {}};
    event.data.u64 = listenTag;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &event);
}

void HttpServer::admit(int fd, Clock::time_point now) {
    const std::uint64_t id = nextId++;
    Entry &entry = connections[id];
    entry.connection = std::make_unique<HttpConnection>(fd, limits, handler, onReject, now);
    ++openConnections;
    settle(id, entry);
}

// Answered at once, before its request is read; it counts against no bound
// and is gone a second after its answer at the latest.
void HttpServer::turnAway(int fd, Clock::time_point now) {
    const std::uint64_t id = nextId++;
    Entry &entry = connections[id];
    entry.counted = false;
    entry.connection = std::make_unique<HttpConnection>(fd, limits, handler, onReject, now);
    entry.connection->deliver(refusalResponse(Refusal::Overloaded), now);
    ++refused;
    if (onOverload)
        workers->post([observer = onOverload, openNow = openConnections, refusedNow = refused] {
            observer(openNow, refusedNow);
        });
    settle(id, entry);
}

void HttpServer::onEvent(std::uint64_t id, std::uint32_t events) {
    const auto found = connections.find(id);
    if (found == connections.end())
        return;
    HttpConnection &connection = *found->second.connection;
    const auto now = Clock::now();
    if ((events & EPOLLOUT) != 0)
        connection.onWritable(now);
    if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 &&
        connection.phase() != HttpConnection::Phase::Closed)
        connection.onReadable(now);
    settle(id, found->second);
}

void HttpServer::takeFinished() {
    std::vector<std::pair<std::uint64_t, HttpResponse>> responses;
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        responses.swap(finished);
    }
    for (auto &response : responses) {
        const auto found = connections.find(response.first);
        if (found == connections.end())
            continue;
        found->second.connection->deliver(std::move(response.second), Clock::now());
        settle(found->first, found->second);
    }
}

void HttpServer::expireDeadlines() {
    const auto now = Clock::now();
    while (!timers.empty() && timers.begin()->first <= now) {
        const std::uint64_t id = timers.begin()->second;
        timers.erase(timers.begin());
        Entry &entry = connections.at(id);
        entry.timer = Clock::time_point::max();
        entry.connection->onDeadline();
        settle(id, entry);
    }
}

void HttpServer::settle(std::uint64_t id, Entry &entry) {
    HttpConnection &connection = *entry.connection;
    if (connection.hasWork()) {
        workers->post([this, id, work = connection.takeWork()] {
            HttpResponse response = work();
            {
                std::lock_guard<std::mutex> lock(finishedMutex);
                finished.emplace_back(id, std::move(response));
            }
            wake(wakeFd);
        });
    }
    if (entry.timer != connection.deadline()) {
        if (entry.timer != Clock::time_point::max())
            timers.erase({entry.timer, id});
        entry.timer = connection.deadline();
        if (entry.timer != Clock::time_point::max())
            timers.insert({entry.timer, id});
    }
    using Phase = HttpConnection::Phase;
    if (connection.phase() == Phase::Closed) {
        // Closing the socket took it off epoll's list.
        if (entry.counted)
            --openConnections;
        connections.erase(id);
        setAccepting(true);
        return;
    }
    std::uint32_t wanted = 0;
    switch (connection.phase()) {
    case Phase::Reading:
        wanted = EPOLLIN | (connection.wantsToWrite() ? EPOLLOUT : 0u);
        break;
    case Phase::Holding:
    case Phase::Draining:
        wanted = EPOLLIN;
        break;
    case Phase::Writing:
        wanted = EPOLLOUT;
        break;
    case Phase::Working:
    case Phase::Closed:
        break;
    }
    if (wanted == entry.watched)
        return;
    epoll_event event{wanted, {}};
    event.data.u64 = id;
    const int operation =
        entry.watched == 0 ? EPOLL_CTL_ADD : (wanted == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD);
    epoll_ctl(epollFd, operation, connection.fd(), &event);
    entry.watched = wanted;
}

} // namespace sandbox
