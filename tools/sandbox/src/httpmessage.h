#pragma once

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

    static HttpResponse dropped();
    static HttpResponse hung();
};

// Status line, headers and body, ready for the socket.
std::string serializeResponse(const HttpResponse &response);

} // namespace sandbox
