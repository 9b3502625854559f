/*
 * Takes one accepted socket through a single request and reply as a state machine, stepped by the
 * event loop with readiness events and deadlines. Input gathers until a whole request is there;
 * the handler call is then packed as a work item, which the caller takes, runs and answers through
 * deliver. From there the connection writes and drains, holds for a delay or a hang, or closes.
 * Every change of phase sets a new deadline with it, and the two must stay together.
 */
#include "httpconnection.h"

#include "httprequesthead.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace sandbox {

namespace {

// Reads per event are bounded, so one fast client cannot keep the loop to itself.
constexpr int maxReadsPerEvent = 16;
// Covers the whole reply: it is set once in startWriting, and a partial send does not extend it.
constexpr std::chrono::seconds sendTimeout{10};
constexpr std::chrono::seconds drainTimeout{1};

HttpResponse plainReply(int status, const std::string &text) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = text + "\n";
    return response;
}

} // namespace

// The read deadline is fixed here and arriving bytes do not push it back, so a client trickling
// its request is still cut off after readTimeout. Limits, handler and observer are kept by
// reference and must outlive the connection.
HttpConnection::HttpConnection(int fd, const HttpLimits &limits, const HttpHandler &handler,
                               const HttpRejectObserver &onReject, Clock::time_point now)
    : socket(fd)
    , limits(limits)
    , handler(handler)
    , onReject(onReject)
    , due(now + limits.readTimeout) {}

HttpConnection::~HttpConnection() {
    close();
}

// May run twice, as when the destructor follows an earlier close. The -1 keeps the second call
// from closing a descriptor number that the system has since given to another socket.
void HttpConnection::close() {
    if (socket >= 0)
        ::close(socket);
    socket = -1;
    current = Phase::Closed;
    due = Clock::time_point::max();
}

std::function<HttpResponse()> HttpConnection::takeWork() {
    return std::exchange(work, nullptr);
}

// Takes at most 16 chunks of 16384 bytes, 256 KiB, per call; bytes left over make the socket
// readable again at the next wait.
bool HttpConnection::receiveAvailable(std::string &into) {
    char chunk[16384];
    for (int i = 0; i < maxReadsPerEvent; ++i) {
        const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            into.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

void HttpConnection::onReadable(Clock::time_point now) {
    switch (current) {
    case Phase::Reading: {
        const bool open = receiveAvailable(in);
        // Parsed before the check of open: a client that sends its whole request and then shuts
        // down its sending side still gets a reply, because the phase has moved on to Working.
        readRequest();
        // A client that went away before finishing its request gets nothing.
        if (!open && current == Phase::Reading)
            close();
        break;
    }
    case Phase::Holding: {
        std::string discarded;
        if (receiveAvailable(discarded))
            break;
        if (held.delay.count() > 0) {
            // The service still acts on a delayed request whose client left.
            HttpResponse delayed = std::move(held);
            work = [delayed] { return delayed.afterDelay(true); };
        }
        close();
        break;
    }
    case Phase::Draining: {
        std::string discarded;
        if (!receiveAvailable(discarded))
            close();
        break;
    }
    case Phase::Writing:
        onWritable(now);
        break;
    case Phase::Working:
    case Phase::Closed:
        break;
    }
}

void HttpConnection::onWritable(Clock::time_point now) {
    while (!out.empty()) {
        const ssize_t done = send(socket, out.data(), out.size(), MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (done <= 0) {
            close();
            return;
        }
        out.erase(0, static_cast<std::size_t>(done));
    }
    // An interim 100 Continue is sent while still reading, and must not start the drain.
    if (current != Phase::Writing)
        return;
    // Let the client read the reply before the socket goes; closing with
    // unread input would reset the connection and could eat the reply.
    shutdown(socket, SHUT_WR);
    current = Phase::Draining;
    due = now + drainTimeout;
}

void HttpConnection::onDeadline() {
    if (current == Phase::Holding && held.delay.count() > 0) {
        HttpResponse delayed = std::move(held);
        work = [delayed] { return delayed.afterDelay(false); };
        current = Phase::Working;
        due = Clock::time_point::max();
        return;
    }
    // A request not delivered in time, a hang at its limit, a reply not taken
    // or a client that does not close: the connection goes without a word.
    close();
}

void HttpConnection::readRequest() {
    if (!headRead) {
        const std::size_t headEnd = in.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (in.size() > limits.maxHeadBytes)
                refuse(plainReply(431, "request head too large"));
            return;
        }
        // The head and its end can arrive in one read, which the size check above does not see.
        if (headEnd > limits.maxHeadBytes) {
            refuse(plainReply(431, "request head too large"));
            return;
        }
        HttpRequestHead head = parseRequestHead(in.substr(0, headEnd), limits.maxBodyBytes);
        request = std::move(head.request);
        if (head.errorStatus != 0) {
            refuse(plainReply(head.errorStatus, head.errorText));
            return;
        }
        headRead = true;
        bodyStart = headEnd + 4;
        contentLength = head.contentLength;
        if (head.expectContinue && in.size() - bodyStart < contentLength) {
            // What the socket does not take now stays in the output buffer and goes out ahead of
            // the reply.
            out += "HTTP/1.1 100 Continue\r\n\r\n";
            onWritable(Clock::now());
        }
    }
    // With the blank line found at 100 and a Content-Length of 5, bodyStart is 104 and the request
    // is complete at 109 bytes: 108 keep waiting, 110 are refused.
    const std::size_t bodySize = in.size() - bodyStart;
    if (bodySize < contentLength)
        return;
    if (bodySize > contentLength) {
        refuse(plainReply(400, "more bytes than Content-Length"));
        return;
    }
    request.body = in.substr(bodyStart);
    in.clear();
    // The work captures the handler and the request but not this, so it can run apart from the
    // connection.
    const HttpHandler &serve = handler;
    work = [&serve, request = std::move(request)] { return serve(request); };
    current = Phase::Working;
    due = Clock::time_point::max();
}

void HttpConnection::refuse(HttpResponse refusal) {
    const HttpRejectObserver &observer = onReject;
    work = [&observer, method = request.method, target = request.target,
            refusal = std::move(refusal)] {
        if (observer)
            observer(method, target, refusal.status);
        return refusal;
    };
    in.clear();
    current = Phase::Working;
    due = Clock::time_point::max();
}

void HttpConnection::hold(std::chrono::milliseconds length, Clock::time_point now) {
    current = Phase::Holding;
    due = now + length;
}

void HttpConnection::startWriting(const std::string &bytes, Clock::time_point now) {
    // Appended, since an unsent rest of the 100 Continue may still be waiting in front.
    out += bytes;
    current = Phase::Writing;
    due = now + sendTimeout;
    onWritable(now);
}

void HttpConnection::deliver(HttpResponse response, Clock::time_point now) {
    if (current == Phase::Closed)
        return;
    // A delayed reply waits first, and may be followed by another delay.
    if (response.delay.count() > 0) {
        const auto length = response.delay;
        held = std::move(response);
        hold(length, now);
        return;
    }
    switch (response.delivery) {
    case HttpResponse::Delivery::Send:
        startWriting(serializeResponse(response), now);
        break;
    case HttpResponse::Delivery::Drop:
        close();
        break;
    case HttpResponse::Delivery::Hang:
        // A hang is held with zero delay, which is how onReadable and onDeadline tell it from a
        // delayed reply.
        held = HttpResponse::hung();
        hold(limits.hangLimit, now);
        break;
    }
}

} // namespace sandbox
