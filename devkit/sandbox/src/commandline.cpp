/*
 * Turns the argument list into a CommandLine or an error text, and builds the help from the same
 * option table. Qt's parser only splits the arguments; names are then checked for repeats, and
 * applyOption validates each value before storing it, so options not given keep the defaults of
 * CommandLine. Nothing is printed here and the process is not ended: the caller decides what to do
 * with the result. Error texts avoid repeating input that might be the secret key.
 */
#include "commandline.h"

#include "digits.h"
#include "faultplan.h"
#include "refusal.h"

#include <QCommandLineParser>

#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

namespace sandbox {

namespace {

// Splits at the last colon, so a host may hold colons itself: "::1:8080" gives host "::1" and port
// 8080. An empty host, as in ":8080", is refused.
bool parseListen(const std::string &value, CommandLine &out, std::string &error) {
    const auto colon = value.rfind(':');
    const std::string port = colon == std::string::npos ? "" : value.substr(colon + 1);
    if (colon == 0 || !isDigits(port, 5) || std::stoul(port) > 65535) {
        error = "--listen wants HOST:PORT, for example 127.0.0.1:0";
        return false;
    }
    out.listenHost = value.substr(0, colon);
    // The cast loses nothing, because larger numbers were refused above: 70000 has five digits but
    // fails the range test.
    out.listenPort = static_cast<std::uint16_t>(std::stoul(port));
    return true;
}

// The empty text is tested first, which is what makes value[0] and value.back() valid. The stored
// path ends in a slash whichever way it was typed: "/v2" becomes "/v2/".
bool parseBasePath(std::string value, CommandLine &out, std::string &error) {
    if (value.empty() || value[0] != '/' || value.find_first_of("?# \t%") != std::string::npos) {
        error = "--base-path must start with / and hold no ?, #, % or spaces";
        return false;
    }
    if (value.back() != '/')
        value += '/';
    out.settings.basePath = value;
    return true;
}

bool readKeyFile(const std::string &path, CommandLine &out, std::string &error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The path is not repeated: it may be the key given to the wrong option.
        error = "cannot read the file of --secret-key-file";
        return false;
    }
    // An empty file yields an empty key without an error here; parseCommandLine refuses it at its
    // end.
    std::stringstream content;
    content << file.rdbuf();
    std::string key = content.str();
    // Editors and echo end a file with a line break that is not part of the key. The file is read
    // in binary, so a "\r\n" ending arrives as two characters and both go; spaces are kept.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    out.settings.secretKey = QByteArray::fromStdString(key);
    return true;
}

// Stores one option that has a value, or sets error and returns false. The last block has no name
// test and takes whatever is left, so a new option needs its own branch above it, or its value
// would become the confirmation window.
bool applyOption(const std::string &name, const std::string &value, CommandLine &out,
                 std::string &error) {
    if (name == "listen")
        return parseListen(value, out, error);
    if (name == "base-path")
        return parseBasePath(value, out, error);
    if (name == "service-id") {
        // The fiscal-data request carries it as a 32-bit integer.
        if (!isDigits(value, 9)) {
            error = "--service-id must be a number of up to nine digits";
            return false;
        }
        // Nine digits reach at most 999999999, which fits a signed 32-bit integer. The id itself
        // is kept as text.
        out.settings.serviceId = QString::fromStdString(value);
        return true;
    }
    // A colon separates the parts of the Auth header, so one inside the user id would make the
    // header ambiguous.
    if (name == "merchant-user-id") {
        if (value.empty() || value.find_first_of(": \t") != std::string::npos) {
            error = "--merchant-user-id must be non-empty, without colons or spaces";
            return false;
        }
        out.settings.merchantUserId = QByteArray::fromStdString(value);
        return true;
    }
    // An empty key is let through at this point; parseCommandLine tests for it once, for both ways
    // of giving the key.
    if (name == "secret-key") {
        out.settings.secretKey = QByteArray::fromStdString(value);
        return true;
    }
    if (name == "secret-key-file")
        return readKeyFile(value, out, error);
    if (name == "workers") {
        // The digit limit comes first so that std::stoul sees only short numbers and cannot throw:
        // 9999 gets past it and is then refused by the range. The other numeric options follow the
        // same pattern.
        if (!isDigits(value, 4) || std::stoul(value) < 1 || std::stoul(value) > 1024) {
            error = "--workers must be a whole number from 1 to 1024";
            return false;
        }
        out.capacity.workers = std::stoul(value);
        return true;
    }
    if (name == "max-connections") {
        if (!isDigits(value, 7) || std::stoul(value) < 1 || std::stoul(value) > 1000000) {
            error = "--max-connections must be a whole number from 1 to 1000000";
            return false;
        }
        out.capacity.maxConnections = std::stoul(value);
        return true;
    }
    // The one left with a value: --confirm-window.
    if (!isDigits(value, 5) || std::stoul(value) < 1 || std::stoul(value) > 86400) {
        error = "--confirm-window must be whole seconds from 1 to 86400";
        return false;
    }
    out.settings.confirmWindow = std::chrono::seconds(std::stoul(value));
    return true;
}

// One row of the option table, used both for parsing and for the help.
struct OptionDefinition {
    const char *name;
    const char *valueName; // empty for a switch
    const char *description;
};

// A row here makes the option known to the parser and listed in the help. It also needs handling
// in applyOption or, for a switch, in the loop of parseCommandLine.
const std::vector<OptionDefinition> &optionDefinitions() {
    static const std::vector<OptionDefinition> table{
        {"listen", "HOST:PORT", "Where to listen (default 127.0.0.1:0, a free port)."},
        {"base-path", "PATH", "Path of the service URL (default /v2/merchant/)."},
        {"service-id", "ID", "Our service id (default 77)."},
        {"merchant-user-id", "ID", "Merchant user id in the Auth header (default 1001)."},
        {"secret-key", "KEY", "Key of the Auth digest (default sandbox-secret)."},
        {"secret-key-file", "FILE",
         "Read the key from FILE instead (one trailing newline is dropped), so it stays off "
         "the command line."},
        {"confirm-window", "SECONDS", "A pending payment expires after this (default 60)."},
        {"string-ids", "", "Replies carry payment_id as a JSON string, not a number."},
        {"workers", "N",
         "Threads that serve connections and carry out requests (default: one per processor, "
         "at least 2)."},
        {"max-connections", "N",
         "Connections served at once (default 4096); one more is answered HTTP 503."},
    };
    return table;
}

// Shared by parseCommandLine and helpText, so the options that are accepted and those that are
// described stay the same.
void addOptions(QCommandLineParser &parser) {
    // "-listen" is "--listen"; without this, it would be read as -l -i -s ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("A local stand-in for the Click Pass merchant service.");
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}, "This help."));
    parser.addOption(QCommandLineOption("version", "The version of clickpass-sandbox."));
    // An empty value name tells Qt that the option takes no value, which is how string-ids becomes
    // a switch.
    for (const OptionDefinition &definition : optionDefinitions())
        parser.addOption(
            QCommandLineOption(definition.name, definition.description, definition.valueName));
}

// What the parser found, each option once; an option given twice is a mistake.
bool takeOptionNames(const QCommandLineParser &parser, QStringList &names, std::string &error) {
    // Qt lists an option once for each time it was given, which is what reveals a repeat. Its
    // value() returns just the last one, so without this test an earlier value would be dropped
    // silently.
    for (const QString &name : parser.optionNames()) {
        const QString option = name == "h" ? "help" : name;
        if (names.contains(option)) {
            error = "option --" + option.toStdString() + " given twice";
            return false;
        }
        names << option;
    }
    // Both options write the same setting, so the later one would win unnoticed.
    if (names.contains("secret-key") && names.contains("secret-key-file")) {
        error = "give the secret key once, by --secret-key or --secret-key-file";
        return false;
    }
    return true;
}

// Names and values typed in the wrong place are not repeated: they may be the key.
std::string readError(const QCommandLineParser &parser) {
    // Unknown options come first: in "--foo bar" the word bar also counts as a positional
    // argument, but the option is the real mistake.
    if (!parser.unknownOptionNames().isEmpty())
        return "unknown option (not repeated here, in case it holds a key)";
    if (!parser.positionalArguments().isEmpty())
        return "unexpected argument (not repeated here, in case it is a key); each option "
               "begins with -- (see --help)";
    return parser.errorText().toStdString(); // a known option without its value, or with one
}

} // namespace

CommandLineResult parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    addOptions(parser);
    // parse() skips the first entry as the program name, so one has to be put in front. Unlike
    // process(), it neither prints nor exits on a mistake.
    const bool read = parser.parse(QStringList{"clickpass-sandbox"} + arguments);
    CommandLine out;
    out.showHelp = parser.isSet("help");
    out.showVersion = parser.isSet("version");
    // Help and version win over mistakes in the rest of the line, so this comes before read is
    // looked at.
    if (out.showHelp || out.showVersion)
        return {out, {}};

    std::string error;
    // Qt accepts positional arguments and still returns true, so they need a test of their own.
    if (!read || !parser.positionalArguments().isEmpty())
        return {std::nullopt, readError(parser)};
    QStringList names;
    if (!takeOptionNames(parser, names, error))
        return {std::nullopt, error};
    // The first bad value ends the loop; the partly filled out is then discarded and only the
    // error is returned.
    for (const QString &name : names) {
        if (name == "string-ids")
            out.settings.stringIds = true;
        else if (!applyOption(name.toStdString(), parser.value(name).toStdString(), out, error))
            return {std::nullopt, error};
    }
    // Tested after the loop, when the key may have come from the default, the command line or a
    // file. A file that holds nothing but line breaks ends up here.
    if (out.settings.secretKey.isEmpty())
        return {std::nullopt, "the secret key must not be empty"};
    return {out, {}};
}

// Options, refusals, requests and faults are printed from their tables, so a new entry shows up by
// itself; the prose between them has to be kept in step by hand.
std::string helpText() {
    QCommandLineParser parser;
    addOptions(parser);
    std::ostringstream text;
    // Qt takes the program name in this part from the running QCoreApplication, so the usage line
    // depends on the one the caller has made.
    text << parser.helpText().toStdString()
         << "\n"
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
    for (const RefusalInfo &info : allRefusals())
        text << "  " << info.errorCode << "\t" << info.httpStatus << "  " << info.meaning << "\n";
    text << "\nSandbox endpoints (no Auth):\n"
            "  GET  /_sandbox/ledger    payments (id, amount, cashbox, state, qr) and the mode\n"
            "  GET  /_sandbox/requests  every request received, in order, with its outcome\n"
            "  POST /_sandbox/reset     forget payments, tokens, faults, requests and the mode\n"
            "  POST /_sandbox/fault     {\"request\": REQUEST, \"fault\": NAME, \"count\": N,\n"
            "                            \"when\": \"before|after\"}: the next N such requests "
            "fail\n"
            "    \"before\" (default): the service does nothing.\n"
            "    \"after\": the service carries the request out, then its reply is replaced.\n"
            "    A refusal takes \"status\" (200-599, default 200), \"code\" (a number, text or\n"
            "    boolean; default -90) and \"note\"; \"refuse\" after takes \"with_id\": true,\n"
            "    \"repeat_id\" takes \"reply\": \"success|refusal\" (default success).\n"
            "    \"delay\" takes \"ms\" (1-120000, default 1000); before, the service acts\n"
            "    when the hold ends, even for a client that left.\n"
            "  DELETE /_sandbox/fault   forget the orders not used up; the reply lists them\n\n"
            "Requests (REQUEST, or any):\n";
    for (const RequestKindDescription &kind : allRequestKinds()) {
        // setw holds for the next output only, while left stays in force. A name of 17 or more
        // characters is not cut and would run into its meaning.
        text << "  " << std::left << std::setw(17) << kind.name << kind.meaning;
        if (kind.formerName != nullptr)
            text << " (also \"" << kind.formerName << "\")";
        // Padding an empty text to 17 prints that many blanks, which puts the endpoint right under
        // the meaning.
        text << "\n  " << std::setw(17) << "" << kind.endpoint << "\n";
    }
    text << "\nFaults:\n";
    for (const FaultDescription &fault : allFaults()) {
        text << "  " << std::left << std::setw(11) << fault.name;
        // Set only for a fault tied to a single kind of request; the others are printed without
        // this prefix.
        if (fault.onlyRequest)
            text << requestKindName(*fault.onlyRequest) << " only: ";
        text << fault.effect << "; " << (fault.allowedAfter ? "before or after" : "before only")
             << "\n";
    }
    text << "A held connection (hang) is let go after 120 s at the latest.\n\n"
            "A connection that waits (for its request, a delay, a hang, its reply to be\n"
            "read) holds no thread. Past --max-connections open at once, a connection is\n"
            "answered HTTP 503 with error_code -99 before its request is read, and a line\n"
            "\"turned away a connection: N open ... (M turned away so far)\" is printed.\n";
    return text.str();
}

} // namespace sandbox
