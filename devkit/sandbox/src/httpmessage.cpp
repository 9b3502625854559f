/*
 * Helpers for HTTP messages: header lookup, responses that stand for a dropped or a hung
 * connection, and the bytes of an ordinary reply. HttpConnection serializes a response only when
 * its delivery is Send, and acts on the other two without looking at status or body.
 */
#include "httpmessage.h"

#include <strings.h>

namespace sandbox {

namespace {

const char *reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

} // namespace

const std::string *HttpRequest::header(const std::string &name) const {
    for (const auto &entry : headers) {
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0)
            return &entry.second;
    }
    return nullptr;
}

HttpResponse HttpResponse::dropped() {
    HttpResponse response;
    response.delivery = Delivery::Drop;
    return response;
}

HttpResponse HttpResponse::hung() {
    HttpResponse response;
    response.delivery = Delivery::Hang;
    return response;
}

// Content-Length counts bytes, not characters: a body of one two-byte UTF-8 letter gives 2.
// Neither delivery nor delay is looked at here, so the caller must have dealt with both.
std::string serializeResponse(const HttpResponse &response) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.empty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    return out;
}

} // namespace sandbox
