#pragma once

#include <QJsonObject>

#include <curl/curl.h>

#include <optional>
#include <string>
#include <vector>

// One HTTP exchange made with libcurl, exactly as described: the path is sent
// as written (no dot-segment folding), no proxy is used.
struct HttpCall {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;
    std::optional<std::string> body;
    long timeoutMs = 60000; // generous: a hang fault sets its own
};

struct HttpOutcome {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;

    // The body as a JSON object; empty when it is not one.
    QJsonObject json() const;
};

HttpOutcome perform(const HttpCall &call);

// The reply's "error_code"; 12345 when it has none.
int errorCodeOf(const HttpOutcome &reply);
