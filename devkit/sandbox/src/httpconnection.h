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

// Reads one request from an accepted socket, answers it as the handler decides
// and closes the socket. Any wait ends early once wakeFd becomes readable.
void serveConnection(int fd, int wakeFd, const HttpLimits &limits, const HttpHandler &handler,
                     const HttpRejectObserver &onReject);

} // namespace sandbox
