#include "threadpoolserver.h"

#include "httprequesthead.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sandbox;

namespace bench {

namespace {

// One connection served by one worker with blocking waits, as it was.
using Clock = std::chrono::steady_clock;

enum class Wait { Ready, TimedOut, Woken, Failed };

Wait waitFor(int fd, short events, int wakeFd, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        if (fds[1].revents != 0)
            return Wait::Woken;
        if (fds[0].revents != 0)
            return Wait::Ready;
    }
}

// Appends what arrives to buffer; false when the peer closed, failed or time ran out.
bool receiveSome(int fd, int wakeFd, Clock::time_point deadline, std::string &buffer) {
    if (waitFor(fd, POLLIN, wakeFd, deadline) != Wait::Ready)
        return false;
    char chunk[4096];
    for (;;) {
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

bool sendAll(int fd, int wakeFd, Clock::time_point deadline, const std::string &bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (waitFor(fd, POLLOUT, wakeFd, deadline) != Wait::Ready)
            return false;
        const ssize_t done = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

enum class Hold { TimeUp, ClientLeft, Stopped };

// Waits until the peer closes, sending nothing; whatever it sends is discarded.
Hold holdUntilPeerCloses(int fd, int wakeFd, Clock::time_point deadline) {
    for (;;) {
        switch (waitFor(fd, POLLIN, wakeFd, deadline)) {
        case Wait::TimedOut:
            return Hold::TimeUp;
        case Wait::Woken:
            return Hold::Stopped;
        case Wait::Failed:
            return Hold::ClientLeft;
        case Wait::Ready:
            break;
        }
        char discarded[4096];
        const ssize_t got = recv(fd, discarded, sizeof discarded, 0);
        if (got == 0 || (got < 0 && errno != EINTR))
            return Hold::ClientLeft;
    }
}

void sendAndClose(int fd, int wakeFd, const HttpResponse &response) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    if (sendAll(fd, wakeFd, deadline, serializeResponse(response))) {
        // Let the client read the reply before the socket goes; closing with
        // unread input would reset the connection and could eat the reply.
        shutdown(fd, SHUT_WR);
        holdUntilPeerCloses(fd, wakeFd, Clock::now() + std::chrono::seconds(1));
    }
}

HttpResponse plainReply(int status, const std::string &text) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = text + "\n";
    return response;
}

// Reads the head and the body; a response with a non-zero status when refused.
bool readRequest(int fd, int wakeFd, const HttpLimits &limits, HttpRequest &request,
                 HttpResponse &refusal) {
    const auto deadline = Clock::now() + limits.readTimeout;
    std::string buffer;
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > limits.maxHeadBytes) {
            refusal = plainReply(431, "request head too large");
            return false;
        }
        if (!receiveSome(fd, wakeFd, deadline, buffer)) {
            refusal = HttpResponse::dropped();
            return false;
        }
    }
    if (headEnd > limits.maxHeadBytes) {
        refusal = plainReply(431, "request head too large");
        return false;
    }
    HttpRequestHead head = parseRequestHead(buffer.substr(0, headEnd), limits.maxBodyBytes);
    request = std::move(head.request);
    if (head.errorStatus != 0) {
        refusal = plainReply(head.errorStatus, head.errorText);
        return false;
    }
    std::string body = buffer.substr(headEnd + 4);
    if (head.expectContinue && body.size() < head.contentLength &&
        !sendAll(fd, wakeFd, deadline, "HTTP/1.1 100 Continue\r\n\r\n")) {
        refusal = HttpResponse::dropped();
        return false;
    }
    while (body.size() < head.contentLength) {
        if (!receiveSome(fd, wakeFd, deadline, body)) {
            refusal = HttpResponse::dropped();
            return false;
        }
    }
    if (body.size() > head.contentLength) {
        refusal = plainReply(400, "more bytes than Content-Length");
        return false;
    }
    request.body = std::move(body);
    return true;
}

// A delayed reply waits first, and may be followed by another delay; the
// server's stop ends the wait and the reply with it.
void deliver(int fd, int wakeFd, const HttpLimits &limits, HttpResponse response) {
    while (response.delay.count() > 0) {
        const Hold held = holdUntilPeerCloses(fd, wakeFd, Clock::now() + response.delay);
        if (held == Hold::Stopped)
            return;
        const bool clientLeft = held == Hold::ClientLeft;
        response = response.afterDelay(clientLeft);
        if (clientLeft)
            return;
    }
    switch (response.delivery) {
    case HttpResponse::Delivery::Send:
        sendAndClose(fd, wakeFd, response);
        break;
    case HttpResponse::Delivery::Drop:
        break;
    case HttpResponse::Delivery::Hang:
        holdUntilPeerCloses(fd, wakeFd, Clock::now() + limits.hangLimit);
        break;
    }
}

void serveConnection(int fd, int wakeFd, const HttpLimits &limits, const HttpHandler &handler) {
    HttpRequest request;
    HttpResponse refusal;
    if (readRequest(fd, wakeFd, limits, request, refusal))
        deliver(fd, wakeFd, limits, handler(request));
    else if (refusal.delivery == HttpResponse::Delivery::Send)
        sendAndClose(fd, wakeFd, refusal);
    close(fd);
}

} // namespace

ThreadPoolServer::ThreadPoolServer(HttpHandler handler, std::size_t workerCount)
    : handler(std::move(handler))
    , workerCount(workerCount == 0 ? 1 : workerCount)
    , maxPending(4 * this->workerCount) {}

ThreadPoolServer::~ThreadPoolServer() {
    stop();
    if (listenFd >= 0)
        close(listenFd);
    if (wakeFd >= 0)
        close(wakeFd);
}

bool ThreadPoolServer::listen(std::string &error) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    wakeFd = eventfd(0, EFD_CLOEXEC);
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (wakeFd < 0 || listenFd < 0 ||
        bind(listenFd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 ||
        ::listen(listenFd, 128) != 0) {
        error = std::string("cannot listen: ") + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof where;
    getsockname(listenFd, reinterpret_cast<sockaddr *>(&where), &length);
    port = ntohs(where.sin_port);
    return true;
}
void ThreadPoolServer::start() {
    for (std::size_t i = 0; i < workerCount; ++i)
        workers.emplace_back(&ThreadPoolServer::workerLoop, this);
    acceptor = std::thread(&ThreadPoolServer::acceptLoop, this);
}

void ThreadPoolServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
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
    for (int fd : pending)
        close(fd);
    pending.clear();
}

void ThreadPoolServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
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

void ThreadPoolServer::workerLoop() {
    for (;;) {
        int fd;
        {
            std::unique_lock<std::mutex> lock(mutex);
            queued.wait(lock, [this] { return stopping || !pending.empty(); });
            if (stopping)
                return;
            fd = pending.front();
            pending.pop_front();
        }
        serveConnection(fd, wakeFd, limits, handler);
    }
}

} // namespace bench
