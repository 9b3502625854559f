#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

struct HttpRequest {
    std::string method;
    // The request target exactly as it arrived, percent escapes included.
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // First header of that name (case-insensitive), nullptr when absent.
    const std::string *header(const std::string &name) const;
};

struct HttpResponse {
    // How the connection ends: with this reply, closed without a byte, or held open.
    enum class Delivery { Send, Drop, Hang };

    Delivery delivery = Delivery::Send;
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    // When set, the connection first waits this long, less if the client leaves
    // or the server stops, and then answers with what afterDelay (which a delay
    // needs) gives, told whether the client left; a client that left gets nothing.
    std::chrono::milliseconds delay{0};
    std::function<HttpResponse(bool clientLeft)> afterDelay;

    static HttpResponse dropped();
    static HttpResponse hung();
};

// Status line, headers and body, ready for the socket.
std::string serializeResponse(const HttpResponse &response);

} // namespace sandbox
