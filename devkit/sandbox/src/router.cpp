/*
 * Turns a method and raw target into a service request or a refusal. resolveRoute strips the base
 * path, splits the rest at slashes, decodes each segment and compares the result with a fixed
 * table of shapes. A shape matches by its leading words and its exact segment count; what follows
 * the words becomes the route's parameters. A result carries either a route or a refusal, not
 * both.
 */
#include "router.h"

#include <vector>

namespace sandbox {

namespace {

struct RouteShape {
    RequestKind kind;
    std::vector<const char *> fixed;
    int parameterCount;
    std::vector<const char *> methods;
};

// The first shape that fits decides the answer, so a path has one row that lists all its methods.
// A second row for the same path would not be reached.
const std::vector<RouteShape> &routeShapes() {
    static const std::vector<RouteShape> shapes = {
        {RequestKind::Token, {}, 0, {"GET"}},
        {RequestKind::Payment, {"click_pass", "payment"}, 0, {"POST"}},
        {RequestKind::PaymentConfirm, {"click_pass", "confirm"}, 0, {"POST"}},
        {RequestKind::ConfirmMode, {"click_pass", "confirmation"}, 1, {"PUT", "DELETE"}},
        {RequestKind::Reversal, {"payment", "reversal"}, 2, {"DELETE"}},
        {RequestKind::Ofd, {"payment", "ofd_data", "submit_qrcode"}, 0, {"POST"}},
    };
    return shapes;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An empty path gives no segments, while "a/" gives "a" and an empty one, so a trailing slash
// changes the segment count and with it the match.
std::vector<std::string> splitSegments(const std::string &path) {
    std::vector<std::string> segments;
    if (path.empty())
        return segments;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            return segments;
        start = slash + 1;
    }
}

bool matchesFixed(const RouteShape &shape, const QStringList &segments) {
    if (segments.size() != static_cast<int>(shape.fixed.size()) + shape.parameterCount)
        return false;
    for (std::size_t i = 0; i < shape.fixed.size(); ++i) {
        if (segments[static_cast<int>(i)] != QLatin1String(shape.fixed[i]))
            return false;
    }
    return true;
}

bool allowsMethod(const RouteShape &shape, const std::string &method) {
    for (const char *allowed : shape.methods) {
        if (method == allowed)
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> percentDecoded(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it, while "%41"
        // passes and gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

RouteResult resolveRoute(const std::string &method, const std::string &target,
                         const std::string &basePath) {
    const std::string baseWithoutSlash = basePath.substr(0, basePath.size() - 1);
    std::string rest;
    const auto query = target.find('?');
    const std::string path = target.substr(0, query);
    // The base with or without its final slash leaves no segments, which is the Token shape.
    if (path == basePath || path == baseWithoutSlash)
        rest.clear();
    else if (path.compare(0, basePath.size(), basePath) == 0)
        rest = path.substr(basePath.size());
    else
        return {std::nullopt, Refusal::UnknownRoute};
    // Checked after the base, so a query on a path outside it still gives UnknownRoute.
    if (query != std::string::npos)
        return {std::nullopt, Refusal::BadPath};

    QStringList segments;
    for (const std::string &raw : splitSegments(rest)) {
        const auto decoded = percentDecoded(raw);
        if (!decoded)
            return {std::nullopt, Refusal::BadPath};
        segments << QString::fromStdString(*decoded);
    }
    for (const RouteShape &shape : routeShapes()) {
        if (!matchesFixed(shape, segments))
            continue;
        if (!allowsMethod(shape, method))
            return {std::nullopt, Refusal::MethodNotAllowed};
        // For "payment/reversal/77/123" the two fixed words are skipped and the parameters are 77
        // and 123.
        return {Route{shape.kind, segments.mid(static_cast<int>(shape.fixed.size()))},
                std::nullopt};
    }
    return {std::nullopt, Refusal::UnknownRoute};
}

} // namespace sandbox
