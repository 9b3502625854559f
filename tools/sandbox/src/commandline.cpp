/*
 * Turns the sandbox's arguments into a CommandLine and writes its help text. parseCommandLine
 * splits each argument into a name and a value and hands the pair to applyOption, which validates
 * it and stores it, through a helper for the longer cases. A failure at any level travels back as
 * false plus a message, and the first one ends the parsing. The help text takes its lists of
 * refusals and faults from the tables the service itself uses.
 */
#include "commandline.h"

#include "faultplan.h"
#include "refusal.h"

#include <fstream>
#include <sstream>

namespace sandbox {

namespace {

// Accepts ASCII digits only, with no sign or space. Callers run it before std::stoul, which would
// throw on empty text; the length limit also keeps the number far from overflow.
bool isDigits(const std::string &text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool parseListen(const std::string &value, CommandLine &out, std::string &error) {
    // The last colon separates the port, so a host may contain colons itself: "::1:8080" gives
    // host "::1" and port 8080. Without a colon the port stays empty and is refused below.
    const auto colon = value.rfind(':');
    const std::string port = colon == std::string::npos ? "" : value.substr(colon + 1);
    // A colon at position 0 means an empty host. Five digits still allow 99999, hence the separate
    // upper bound; port 0 is accepted.
    if (colon == 0 || !isDigits(port, 5) || std::stoul(port) > 65535) {
        error = "--listen wants HOST:PORT, for example 127.0.0.1:0";
        return false;
    }
    out.listenHost = value.substr(0, colon);
    out.listenPort = static_cast<std::uint16_t>(std::stoul(port));
    return true;
}

bool parseBasePath(std::string value, CommandLine &out, std::string &error) {
    if (value.empty() || value[0] != '/' || value.find_first_of("?# \t%") != std::string::npos) {
        error = "--base-path must start with / and hold no ?, #, % or spaces";
        return false;
    }
    // The stored path always ends in a slash: "/v2/merchant" becomes "/v2/merchant/". The value is
    // taken by copy so that it can be extended here.
    if (value.back() != '/')
        value += '/';
    out.settings.basePath = value;
    return true;
}

bool readKeyFile(const std::string &path, CommandLine &out, std::string &error) {
    // Binary mode keeps the bytes of the key as they are on every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the secret key file " + path;
        return false;
    }
    std::stringstream content;
    content << file.rdbuf();
    std::string key = content.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    out.settings.secretKey = QByteArray::fromStdString(key);
    return true;
}

// Stores the value in out only after it has passed its check; on failure it sets error and leaves
// out unchanged.
bool applyOption(const std::string &name, const std::string &value, CommandLine &out,
                 std::string &error) {
    if (name == "--listen")
        return parseListen(value, out, error);
    if (name == "--base-path")
        return parseBasePath(value, out, error);
    // Nine digits reach at most 999999999, below the 32-bit signed limit of 2147483647, while ten
    // could exceed it.
    if (name == "--service-id") {
        // The fiscal-data request carries it as a 32-bit integer.
        if (!isDigits(value, 9)) {
            error = "--service-id must be a number of up to nine digits";
            return false;
        }
        out.settings.serviceId = QString::fromStdString(value);
        return true;
    }
    if (name == "--merchant-user-id") {
        // The Auth header separates user, digest and timestamp with colons, so a colon inside the
        // id would make it ambiguous.
        if (value.empty() || value.find_first_of(": \t") != std::string::npos) {
            error = "--merchant-user-id must be non-empty, without colons or spaces";
            return false;
        }
        out.settings.merchantUserId = QByteArray::fromStdString(value);
        return true;
    }
    if (name == "--secret-key") {
        out.settings.secretKey = QByteArray::fromStdString(value);
        return true;
    }
    if (name == "--secret-key-file")
        return readKeyFile(value, out, error);
    if (name == "--confirm-window") {
        // The digit check must come first, because std::stoul runs only on text it has accepted.
        // The upper bound is one day.
        if (!isDigits(value, 5) || std::stoul(value) < 1 || std::stoul(value) > 86400) {
            error = "--confirm-window must be whole seconds from 1 to 86400";
            return false;
        }
        out.settings.confirmWindow = std::chrono::seconds(std::stoul(value));
        return true;
    }
    error = "unknown option " + name;
    return false;
}

} // namespace

// Options are applied from left to right, so a repeated one overrides the earlier value, except
// for the secret key, which may be given once.
CommandLineResult parseCommandLine(const std::vector<std::string> &arguments) {
    CommandLine out;
    bool keyGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Parsing goes on after a help flag, so a mistake elsewhere on the line is still reported
        // as an error.
        if (argument == "--help" || argument == "-h") {
            out.showHelp = true;
            continue;
        }
        if (argument == "--string-ids") {
            out.settings.stringIds = true;
            continue;
        }
        std::string name = argument;
        std::string value;
        const auto equals = argument.find('=');
        // Splits at the first equals sign, so a value may contain more of them: "--secret-key=a=b"
        // gives the value "a=b". The rfind call with position 0 tests only whether the argument
        // begins with two dashes.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, even if it begins
            // with dashes, and the increment keeps the loop from reading it again as an option.
            value = arguments[++i];
        } else {
            return {std::nullopt, argument + " needs a value"};
        }
        if (name == "--secret-key" || name == "--secret-key-file") {
            // One flag covers both spellings, so a key and a key file cannot silently override
            // each other.
            if (keyGiven)
                return {std::nullopt,
                        "give the secret key once, by --secret-key or --secret-key-file"};
            keyGiven = true;
        }
        std::string error;
        if (!applyOption(name, value, out, error))
            return {std::nullopt, error};
    }
    // Checked once after the loop, which covers both an empty option value and a key file that
    // holds nothing but line breaks.
    if (out.settings.secretKey.isEmpty())
        return {std::nullopt, "the secret key must not be empty"};
    return {out, {}};
}

std::string helpText() {
    std::ostringstream text;
    text << "clickpass-sandbox: a local stand-in for the Click Pass merchant service.\n\n"
            "Usage: clickpass-sandbox [options]\n"
            "  --listen HOST:PORT        where to listen (default 127.0.0.1:0, a free port)\n"
            "  --base-path PATH          path of the service URL (default /v2/merchant/)\n"
            "  --service-id ID           our service id (default 77)\n"
            "  --merchant-user-id ID     merchant user id in the Auth header (default 1001)\n"
            "  --secret-key KEY          key of the Auth digest (default sandbox-secret)\n"
            "  --secret-key-file FILE    read the key from FILE instead (one trailing newline\n"
            "                            is dropped), so it stays off the command line\n"
            "  --confirm-window SECONDS  a pending payment expires after this (default 60)\n"
            "  --string-ids              replies carry payment_id as a JSON string, not a number\n"
            "  --help                    this text\n\n"
            "The first line on standard output is \"listening on http://HOST:PORT/PATH\";\n"
            "then one line per request: verb, path and outcome. SIGINT or SIGTERM stops it.\n"
            "Read or redirect standard output: a full pipe holds the sandbox up.\n\n"
            "Service requests (under the base path): GET on the base path (token),\n"
            "POST click_pass/payment, POST click_pass/confirm, PUT|DELETE\n"
            "click_pass/confirmation/SERVICE_ID, DELETE payment/reversal/SERVICE_ID/PAYMENT_ID,\n"
            "POST payment/ofd_data/submit_qrcode. All but the token need Accept and\n"
            "Content-Type application/json and Auth USER:sha1hex(TIMESTAMP+KEY):TIMESTAMP.\n"
            "Confirmation mode starts off.\n\n"
            "Refusals (error_code, HTTP status, meaning):\n";
    // Generated from the table, so a new refusal appears in the help without an edit here.
    for (const RefusalInfo &info : allRefusals())
        text << "  " << info.errorCode << "\t" << info.httpStatus << "  " << info.meaning << "\n";
    text << "\nSandbox endpoints (no Auth):\n"
            "  GET  /_sandbox/ledger    payments (id, amount, cashbox, state, qr) and the mode\n"
            "  GET  /_sandbox/requests  every request received, in order, with its outcome\n"
            "  POST /_sandbox/reset     forget payments, tokens, faults, requests and the mode\n"
            "  POST /_sandbox/fault     {\"request\": \"payment|confirm|confirmation|reversal|ofd|"
            "token|any\",\n"
            "                            \"fault\": NAME, \"count\": N, \"when\": "
            "\"before|after\"}\n"
            "    the next N such requests fail. \"before\" (default): the service does nothing.\n"
            "    \"after\": the service carries the request out, then its reply is replaced.\n\n"
            "Faults:\n";
    for (const FaultDescription &fault : allFaults()) {
        text << "  " << fault.name << "\t" << fault.effect << "; "
             << (fault.allowedAfter ? "before or after" : "before only") << "\n";
    }
    text << "A held connection (hang) is let go after 120 s at the latest.\n";
    return text.str();
}

} // namespace sandbox
