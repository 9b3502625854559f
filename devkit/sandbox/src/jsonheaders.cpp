/*
 * Decides from two headers whether a request speaks JSON: Accept is split at its commas and
 * searched element by element, while Content-Type is taken as a single media type.
 */
#include "jsonheaders.h"

#include <strings.h>

namespace sandbox {

namespace {

// The media type of one list element, without parameters or spaces.
std::string mediaType(const std::string &element) {
    // Without a semicolon find gives npos, and substr then takes the whole element.
    const std::string type = element.substr(0, element.find(';'));
    const auto first = type.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = type.find_last_not_of(" \t");
    return type.substr(first, last - first + 1);
}

bool isJson(const std::string &type) {
    return strcasecmp(type.c_str(), "application/json") == 0;
}

bool acceptsJson(const std::string &accept) {
    std::size_t start = 0;
    for (;;) {
        const auto comma = accept.find(',', start);
        // In "text/html, application/json;q=0.9" the second pass matches; there comma is npos, and
        // the oversized length simply runs to the end.
        if (isJson(mediaType(accept.substr(start, comma - start))))
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

} // namespace

bool hasJsonHeaders(const HttpRequest &request) {
    const std::string *accept = request.header("Accept");
    const std::string *contentType = request.header("Content-Type");
    return accept != nullptr && contentType != nullptr && acceptsJson(*accept) &&
           isJson(mediaType(*contentType));
}

} // namespace sandbox
