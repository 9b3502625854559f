#pragma once

#include "httpmessage.h"

#include <cstddef>
#include <string>

namespace sandbox {

// What the head of a request says; the body is read afterwards.
struct HttpRequestHead {
    // 0 when the head is acceptable, otherwise the status to refuse it with.
    int errorStatus = 0;
    std::string errorText;
    HttpRequest request;
    std::size_t contentLength = 0;
    bool expectContinue = false;
};

// Parses the request line and headers, without the blank line that ends them.
HttpRequestHead parseRequestHead(const std::string &head, std::size_t maxBodyBytes);

} // namespace sandbox
