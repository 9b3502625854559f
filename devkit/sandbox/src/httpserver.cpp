/*
 * Runs the HTTP service on a fixed set of worker threads that share one listening socket. Each
 * worker has its own epoll, and a connection stays with the worker that accepted it, so
 * connections and timers need no lock; workers share only the server's counters, handler and stop
 * signal. An event or an expired deadline goes to the HttpConnection, and settle then runs its
 * work and renews its watch and timer. The order of calls is listen, start, stop; listen already
 * sets up the epolls, so failures show before a thread runs.
 */
#include "httpserver.h"

#include "jsonreply.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <netinet/in.h>
#include <set>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace sandbox {

namespace {

using Clock = HttpConnection::Clock;

// Epoll hands back a 64-bit tag with each event. Connection ids count up from 0, so the two
// largest values are free to mark the listening socket and the stop signal.
constexpr std::uint64_t listenTag = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t stopTag = listenTag - 1;
constexpr int eventsPerWait = 256;
// Accepts per wake-up: a burst of connections is spread over the workers, and
// a flood of new ones cannot starve those already open.
constexpr int acceptsPerTurn = 16;
// Out of descriptors, a worker leaves the backlog alone this long.
constexpr std::chrono::milliseconds acceptPause{100};

} // namespace

// hardware_concurrency may return 0 when the number is unknown; 0 and 1 both give 2 here, and 8
// stays 8.
std::size_t ServerCapacity::machineThreads() {
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 2);
}

// One thread: its epoll, its connections and their deadlines.
class HttpServer::Worker {
public:
    explicit Worker(HttpServer &server)
        : server(server) {}

    ~Worker() {
        join();
        if (epollFd >= 0)
            close(epollFd);
    }

    bool watch(std::string &error) {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        epoll_event stopEvent{EPOLLIN, {}};
        stopEvent.data.u64 = stopTag;
        if (epollFd < 0 || epoll_ctl(epollFd, EPOLL_CTL_ADD, server.stopFd, &stopEvent) != 0 ||
            !setAccepting(true)) {
            error = std::string("cannot watch the socket: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Needs a successful watch first. The thread keeps this pointer, so the worker must stay at
    // its address until join.
    void start() { thread = std::thread(&Worker::loop, this); }
    // Then closes every connection it had, without a word.
    void join() {
        if (thread.joinable())
            thread.join();
        connections.clear();
        timers.clear();
    }

private:
    struct Entry {
        std::unique_ptr<HttpConnection> connection;
        // What epoll watches now and the deadline kept in `timers`.
        std::uint32_t watched = 0;
        // The largest time point means that this entry has nothing in timers.
        Clock::time_point timer = Clock::time_point::max();
        // Turned away ones count against no bound.
        bool counted = true;
    };

    // One worker accepts on a wake-up, not all of them.
    bool setAccepting(bool on) {
        accepting = on;
        // An exclusive watch cannot be changed with EPOLL_CTL_MOD, so accepting is switched by
        // adding and removing the socket.
        epoll_event event{EPOLLIN | EPOLLEXCLUSIVE, {}};
        event.data.u64 = listenTag;
        return epoll_ctl(epollFd, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, server.listenFd, &event) == 0;
    }

    void loop() {
        epoll_event events[eventsPerWait];
        while (!server.stopping) {
            const int ready = epoll_wait(epollFd, events, eventsPerWait, waitMs());
            if (ready < 0 && errno != EINTR) {
                std::perror("epoll_wait");
                return;
            }
            // The stop event needs no action of its own: stopping was set before it was written,
            // so the loop conditions see it. Nothing reads the eventfd, so it stays readable and
            // wakes every worker.
            for (int i = 0; i < ready && !server.stopping; ++i) {
                const std::uint64_t tag = events[i].data.u64;
                if (tag == listenTag)
                    acceptSome();
                else if (tag != stopTag)
                    onEvent(tag, events[i].events);
            }
            expireDeadlines();
        }
    }

    int waitMs() const {
        Clock::time_point next = timers.empty() ? Clock::time_point::max() : timers.begin()->first;
        if (!accepting)
            next = std::min(next, resumeAccepting);
        if (next == Clock::time_point::max())
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // Rounded up, so that the loop does not wake just before a deadline.
        return left < 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 60000));
    }

    // With 40 connections waiting, one turn takes 16; the rest keep the listening socket readable,
    // for this worker's next wait or another worker.
    void acceptSome() {
        for (int i = 0; i < acceptsPerTurn; ++i) {
            const int fd = accept4(server.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                add(fd, server.admitOne());
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: the next connections wait in the backlog,
            // not closed, until some open ones go.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                setAccepting(false);
                resumeAccepting = Clock::now() + acceptPause;
            }
            return;
        }
    }

    // One turned away is answered at once, before its request is read, and
    // is gone a second after its answer at the latest.
    void add(int fd, bool admitted) {
        const auto now = Clock::now();
        const std::uint64_t id = nextId++;
        Entry &entry = connections[id];
        entry.counted = admitted;
        entry.connection = std::make_unique<HttpConnection>(fd, server.limits, server.handler,
                                                            server.onReject, now);
        if (!admitted) {
            entry.connection->deliver(refusalResponse(Refusal::Overloaded), now);
            server.noteTurnedAway();
        }
        settle(id, entry);
    }

    // Events are matched by id, not by descriptor, because the system reuses descriptor numbers
    // while ids are not reused. An event for a connection already gone finds no entry and is
    // dropped.
    void onEvent(std::uint64_t id, std::uint32_t events) {
        const auto found = connections.find(id);
        if (found == connections.end())
            return;
        HttpConnection &connection = *found->second.connection;
        const auto now = Clock::now();
        if ((events & EPOLLOUT) != 0)
            connection.onWritable(now);
        // Hang-ups and errors take the reading path too, where the next recv or send reports the
        // failure. The write above may have closed the connection already.
        if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 &&
            connection.phase() != HttpConnection::Phase::Closed)
            connection.onReadable(now);
        settle(id, found->second);
    }

    void expireDeadlines() {
        const auto now = Clock::now();
        if (!accepting && resumeAccepting <= now)
            setAccepting(true);
        while (!timers.empty() && timers.begin()->first <= now && !server.stopping) {
            const std::uint64_t id = timers.begin()->second;
            timers.erase(timers.begin());
            Entry &entry = connections.at(id);
            // The timer has just left the set, so the entry must say so; otherwise settle could
            // take an unchanged deadline for one still queued.
            entry.timer = Clock::time_point::max();
            entry.connection->onDeadline();
            settle(id, entry);
        }
    }

    // After a connection acted: its request carried out, its watch and timer
    // brought up to date, or it is forgotten once closed.
    void settle(std::uint64_t id, Entry &entry) {
        HttpConnection &connection = *entry.connection;
        // A delayed request whose client left is still carried out; its
        // response goes nowhere.
        while (connection.hasWork()) {
            // The handler runs on this thread, so a slow one holds up the worker's other
            // connections. The clock is read afterwards, so that its running time is not taken
            // from the reply's deadline.
            HttpResponse response = connection.takeWork()();
            connection.deliver(std::move(response), Clock::now());
        }
        // This comes before the entry is erased: a closed connection has the largest deadline, so
        // its timer goes first. A timer left behind would make connections.at throw in
        // expireDeadlines.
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
                server.releaseOne();
            connections.erase(id);
            return;
        }
        // While writing, input is not watched, since unread bytes would wake the loop again and
        // again. A reply sent in one go takes the connection from reading to draining with EPOLLIN
        // throughout, and epoll_ctl is not called.
        std::uint32_t wanted = EPOLLIN;
        if (connection.phase() == Phase::Writing)
            wanted = EPOLLOUT;
        else if (connection.wantsToWrite())
            wanted |= EPOLLOUT;
        if (wanted == entry.watched)
            return;
        epoll_event event{wanted, {}};
        event.data.u64 = id;
        epoll_ctl(epollFd, entry.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.fd(),
                  &event);
        entry.watched = wanted;
    }

    HttpServer &server;
    int epollFd = -1;
    std::thread thread;
    std::unordered_map<std::uint64_t, Entry> connections;
    std::set<std::pair<Clock::time_point, std::uint64_t>> timers;
    std::uint64_t nextId = 0;
    bool accepting = false;
    // Has a meaning only while accepting is false.
    Clock::time_point resumeAccepting;
};

HttpServer::HttpServer(HttpHandler handler, HttpLimits limits, ServerCapacity capacity)
    : handler(std::move(handler))
    , limits(limits)
    , capacity(capacity) {
    // Zero workers would serve nobody and zero connections would turn everyone away, so both are
    // raised to 1.
    if (this->capacity.workers == 0)
        this->capacity.workers = 1;
    if (this->capacity.maxConnections == 0)
        this->capacity.maxConnections = 1;
}

HttpServer::~HttpServer() {
    stop();
    // The threads have ended by now. Workers go before the descriptors below, which their epolls
    // watch.
    workers.clear();
    for (int fd : {listenFd, stopFd}) {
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
    stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (stopFd < 0 || listenFd < 0) {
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
    // For a wanted port of 0 the system picks a free one, so the real number is read back from the
    // socket.
    socklen_t length = sizeof where;
    getsockname(listenFd, reinterpret_cast<sockaddr *>(&where), &length);
    host = address;
    port = ntohs(where.sin_port);
    for (std::size_t i = 0; i < capacity.workers; ++i) {
        workers.push_back(std::make_unique<Worker>(*this));
        if (!workers.back()->watch(error))
            return false;
    }
    return true;
}

void HttpServer::start() {
    for (auto &worker : workers)
        worker->start();
}

// The first call ends and joins all workers; a later one returns at once. It must not be called
// from the handler, which runs on a worker thread that cannot join itself.
void HttpServer::stop() {
    if (stopping.exchange(true))
        return;
    if (stopFd >= 0) {
        const std::uint64_t one = 1;
        if (write(stopFd, &one, sizeof one) < 0)
            std::perror("eventfd");
    }
    for (auto &worker : workers)
        worker->join();
}

// Counts first and checks after, so two workers cannot both take the last place. With a bound of
// 100 and 99 open, two at once get 100 and 101: the first is admitted, the second takes its count
// back. That is why settle calls releaseOne only for counted entries.
bool HttpServer::admitOne() {
    if (++openConnections <= capacity.maxConnections)
        return true;
    --openConnections;
    return false;
}

void HttpServer::noteTurnedAway() {
    const std::uint64_t count = ++refused;
    if (onOverload)
        onOverload(openConnections.load(), count);
}

} // namespace sandbox
