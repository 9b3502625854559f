/*
 * Parses the head of an HTTP request, given without its closing blank line, and decides how long a
 * body to expect. The request line comes first, then the headers one by one, and the first fault
 * found stops the parse with a status and text. The result is filled in as parsing goes on, so a
 * refusal still holds what was read up to then. The caller must check errorStatus before relying
 * on the length or the headers.
 */
#include "httprequesthead.h"

#include "digits.h"

#include <strings.h>

namespace sandbox {

namespace {

constexpr std::size_t maxHeaderCount = 100;
constexpr std::size_t maxMethodLength = 16;

bool isTokenChar(char c) {
    // The punctuation that HTTP allows in a token beside letters and digits; the ranges are
    // spelled out so that the locale has no say.
    static const std::string extra = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           extra.find(c) != std::string::npos;
}

bool isToken(const std::string &text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Bytes above 0x7f are let through so that a client's unencoded text is recorded as sent.
bool isTargetChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
}

std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Fills the method and target; on failure sets the refusal and keeps what was read.
bool parseRequestLine(const std::string &line, HttpRequestHead &head) {
    HttpRequest &request = head.request;
    const auto refuse = [&head](int status, const char *text) {
        head.errorStatus = status;
        head.errorText = text;
        return false;
    };
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    // Two separate spaces are needed, so "GET /" is refused with the method and target still
    // empty.
    if (firstSpace == std::string::npos || firstSpace == lastSpace)
        return refuse(400, "malformed request line");
    request.method = line.substr(0, firstSpace);
    // Takes everything between the outer spaces: "GET /a b HTTP/1.1" gives "/a b", which the
    // character check below then refuses for its space.
    request.target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string version = line.substr(lastSpace + 1);
    if (!isToken(request.method) || request.method.size() > maxMethodLength)
        return refuse(400, "malformed method");
    if (request.target.empty() || request.target[0] != '/')
        return refuse(400, "malformed target");
    for (char c : request.target) {
        if (!isTargetChar(c))
            return refuse(400, "malformed target");
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return refuse(505, "unsupported protocol version");
    return true;
}

} // namespace

HttpRequestHead parseRequestHead(const std::string &head, std::size_t maxBodyBytes) {
    HttpRequestHead result;
    // A refusal keeps the method and target, so that the refused request can be recorded.
    const auto refused = [&result](int status, const char *text) {
        result.errorStatus = status;
        result.errorText = text;
        return result;
    };
    std::size_t lineStart = 0;
    bool firstLine = true;
    bool haveLength = false;
    // The last line has no line break of its own; its end becomes head.size(), and the step of 2
    // then carries lineStart past the end and stops the loop.
    while (lineStart <= head.size()) {
        auto lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        // The line was cut at "\r\n", so a CR or LF left in it stands alone; other software might
        // take it for a line end and read different headers.
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            return refused(400, "bare line break");
        if (firstLine) {
            firstLine = false;
            if (!parseRequestLine(line, result))
                return result;
            continue;
        }
        // A leading space or tab is the old way of continuing the header above; it is refused, not
        // joined on.
        if (line.empty() || line[0] == ' ' || line[0] == '\t')
            return refused(400, "malformed header line");
        const auto colon = line.find(':');
        // The name has to be a token right up to the colon, so "Content-Length : 5" fails on the
        // space.
        if (colon == std::string::npos || !isToken(line.substr(0, colon)))
            return refused(400, "malformed header line");
        if (result.request.headers.size() >= maxHeaderCount)
            return refused(431, "too many headers");
        const std::string name = line.substr(0, colon);
        const std::string value = trimmed(line.substr(colon + 1));
        result.request.headers.emplace_back(name, value);

        // The body is measured by Content-Length alone, and a chunked one would be misread.
        if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0)
            return refused(501, "transfer codings are not supported");
        if (strcasecmp(name.c_str(), "Expect") == 0 &&
            strcasecmp(value.c_str(), "100-continue") == 0)
            result.expectContinue = true;
        if (strcasecmp(name.c_str(), "Content-Length") == 0) {
            // Twelve digits always fit unsigned long long, so stoull cannot throw. 999999999999
            // gets as far as the size check, while a thirteenth digit or an empty value is
            // malformed.
            if (!isDigits(value, 12))
                return refused(400, "malformed Content-Length");
            const std::size_t length = std::stoull(value);
            // Repeats of the same length are accepted. haveLength is needed because 0 is a valid
            // length: 0 followed by 5 must count as a conflict.
            if (haveLength && length != result.contentLength)
                return refused(400, "conflicting Content-Length");
            if (length > maxBodyBytes)
                return refused(413, "body too large");
            result.contentLength = length;
            haveLength = true;
        }
    }
    return result;
}

} // namespace sandbox
