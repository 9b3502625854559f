/*
 * Holds the commands and their options in one table and feeds it to QCommandLineParser, so that
 * parsing, help and the check for known names draw on the same entries. findCommand looks a name
 * up, and addOptions then takes the entry found, or null while the command is not yet known. Both
 * tables are built on the first call and stay constant, so pointers and references into them hold
 * while the program runs.
 */
#include "commanddefinitions.h"

#include "tilllayout.h"

#include <QCommandLineParser>

namespace poshost {

namespace {

// These shared options are copied into the table when it is first built, so commandDefinitions()
// must not be called while another file's static objects are being set up: the strings here might
// still be empty.
const OptionDefinition kSum{"sum", "MINOR_UNITS",
                            "Amount in minor units (1250 is 12.50), at most 2147483647."};
const OptionDefinition kCashbox{"cashbox", "CODE", "The cash register's code."};
const OptionDefinition kValut{"valut", "N", "Currency code (default 0)."};

QCommandLineOption toOption(const OptionDefinition &definition) {
    return QCommandLineOption(definition.name, definition.description, definition.valueName);
}

} // namespace

// A new option name also needs a branch in Reader::setOption, whose last branch takes an unlisted
// name for a number. A new command needs one in runCommand, which answers an unmatched name as
// info.
const QList<CommandDefinition> &commandDefinitions() {
    static const QList<CommandDefinition> table{
        {"info",
         "Plugin metadata, request types, dialog texts and picture.",
         "Takes no options of its own.",
         {}},
        {"dialog",
         "The token scan dialog, or with --screenshot a PNG of it.",
         "--sum and --cashbox go together: with them a scanned token pays that sum.",
         {{"screenshot", "FILE", "Render the dialog to this PNG file, no display needed."},
          kSum,
          kCashbox}},
        {"pay",
         "A payment request (request type 1 unless --type).",
         "Needs --sum, --token and --cashbox. A request of another type than 1 names the "
         "payment it concerns with --rrn.",
         {kSum,
          {"token", "TEXT", "The scanned token."},
          kCashbox,
          {"rrn", "ID", "The payment a request of another type concerns."},
          kValut,
          {"type", "N", "Request type (default 1, a payment)."}}},
        {"cancel",
         "A cancel of the payment with that RRN.",
         "Needs --rrn.",
         {{"rrn", "ID", "The payment to cancel."}, kValut, kSum}},
        {"send-ofd",
         "Delivers a payment's fiscal receipt QR text.",
         "Needs --rrn and --qr.",
         {{"rrn", "ID", "The payment of the receipt."},
          {"qr", "TEXT", "The text of the receipt's QR code."}}},
        {"session",
         "JSON Lines in, one answer line per line out, one plugin instance.",
         "Takes no options of its own.",
         {}},
        {"config",
         "Checks the plugin's settings file; exit 1 when something is wrong.",
         "Reads the settings file below --root itself; loads no plugin.",
         {{"json", QString(), "One JSON object instead of text."}}},
    };
    return table;
}

const CommandDefinition *findCommand(const QString &name) {
    for (const CommandDefinition &definition : commandDefinitions()) {
        if (definition.name == name)
            return &definition;
    }
    return nullptr;
}

const QList<OptionDefinition> &globalOptions() {
    // One arg() call fills both places marked %1 with the same directory.
    static const QList<OptionDefinition> options{
        {"plugin", "FILE",
         QString("Plugin library (default: libclickpass.so next to pos-host, in ../lib, in "
                 "DIR%1 with DIR of --root, or in %1).")
             .arg(kTillPluginDirectory)},
        {"root", "DIR", "Root of the till store given to the settings store (default /)."},
        {"log-level", "LEVEL",
         "debug, info, warn, error or off (default info); log lines go to standard error."},
    };
    return options;
}

// Help and version are in neither table, so this is false for them; every parser gets those two
// from addOptions and does not report them as unknown.
bool isKnownOption(const QString &name) {
    for (const OptionDefinition &option : globalOptions()) {
        if (option.name == name)
            return true;
    }
    for (const CommandDefinition &command : commandDefinitions()) {
        for (const OptionDefinition &option : command.options) {
            if (option.name == name)
                return true;
        }
    }
    return false;
}

void addOptions(QCommandLineParser &parser, const CommandDefinition *command) {
    // "-sum 5" is "--sum 5"; without this, "-sum" would be read as -s -u -m.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{"h", "help"},
                                        "This help; after a command, the help of the command."));
    parser.addOption(QCommandLineOption("version", "The version of pos-host."));
    for (const OptionDefinition &option : globalOptions())
        parser.addOption(toOption(option));
    // Before the command is known it is a placeholder in the usage line, and the command's own
    // options stay unregistered.
    if (!command) {
        parser.addPositionalArgument("command", "One of the commands below.", "COMMAND [OPTIONS]");
        return;
    }
    parser.setApplicationDescription(command->summary);
    // This entry serves the help text alone: the parser does not demand it, and readCommand strips
    // the command name before parsing.
    parser.addPositionalArgument(command->name, command->needs);
    for (const OptionDefinition &option : command->options)
        parser.addOption(toOption(option));
}

} // namespace poshost
