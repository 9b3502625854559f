#pragma once

#include "httpmessage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace sandbox {

struct HttpLimits {
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxBodyBytes = 1024 * 1024;
    // Time a client gets to deliver one whole request.
    std::chrono::milliseconds readTimeout{10000};
    // A held connection is let go after this long even if the client waits on.
    std::chrono::milliseconds hangLimit{120000};
};

using HttpHandler = std::function<HttpResponse(const HttpRequest &)>;
// Told about a request refused before it reached the handler: the reason and,
// when the request line could be read, the method and target.
using HttpRejectObserver =
    std::function<void(const std::string &method, const std::string &target, int status)>;

// One accepted, non-blocking socket: one request read, answered as the
// handler decides, then closed. It never waits: the event loop tells it what
// the socket allows or that its deadline came, and it does that much. The
// handler's part (and what a delay gives when it ends) is handed out by
// takeWork; what it returns goes to deliver.
class HttpConnection {
public:
    using Clock = std::chrono::steady_clock;

    enum class Phase {
        Reading,  // the request
        Working,  // the handler has it; the socket is not watched
        Holding,  // a delay or a hang: input is read and discarded until the client leaves
        Writing,  // the reply
        Draining, // the reply is out; the client gets time to read it before the close
        Closed,
    };

    HttpConnection(int fd, const HttpLimits &limits, const HttpHandler &handler,
                   const HttpRejectObserver &onReject, Clock::time_point now);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    int fd() const { return socket; }
    Phase phase() const { return current; }
    // When the phase gives up; the largest time point while working.
    Clock::time_point deadline() const { return due; }
    // Whether it waits for the socket to take bytes, besides reading.
    bool wantsToWrite() const { return !out.empty(); }

    void onReadable(Clock::time_point now);
    void onWritable(Clock::time_point now);
    void onDeadline();
    // The handler's response, or what a delay gave at its end.
    void deliver(HttpResponse response, Clock::time_point now);

    bool hasWork() const { return static_cast<bool>(work); }
    // The handler's part; its response goes to deliver. A delayed request
    // whose client left has it too, with the connection closed already.
    std::function<HttpResponse()> takeWork();

private:
    // What the socket has now; false when the peer closed or failed.
    bool receiveAvailable(std::string &into);
    void readRequest();
    void refuse(HttpResponse refusal);
    void hold(std::chrono::milliseconds length, Clock::time_point now);
    void startWriting(const std::string &bytes, Clock::time_point now);
    void close();

    int socket;
    const HttpLimits &limits;
    const HttpHandler &handler;
    const HttpRejectObserver &onReject;
    Phase current = Phase::Reading;
    Clock::time_point due;
    std::string in;
    std::string out;
    bool headRead = false;
    std::size_t bodyStart = 0;
    std::size_t contentLength = 0;
    HttpRequest request;
    // While holding: the delayed response, or a hang when it has no delay.
    HttpResponse held;
    std::function<HttpResponse()> work;
};

} // namespace sandbox
