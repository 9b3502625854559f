/*
 * Holds the command-line help of the host program as one fixed text.
 */
#include "usage.h"

namespace poshost {

// Takes no arguments and reads no state, so every call gives the same text. Where it is printed,
// and with which exit status, is left to the caller.
QString usageText() {
    // The adjacent literals are joined at compile time, so each line needs its own \n. Nothing is
    // filled in at run time: a change to a command, a default or an exit status has to be repeated
    // here by hand. Wrapped descriptions are aligned with spaces alone.
    return QStringLiteral(
        "Usage: pos-host [--plugin FILE] [--root DIR] [--log-level LEVEL] COMMAND ...\n"
        "\n"
        "Loads a payment-processing plugin the way the cash register does and drives it.\n"
        "\n"
        "Commands:\n"
        "  info                                   plugin metadata, request types, dialog data\n"
        "  dialog [--screenshot FILE] [--sum MINOR_UNITS --cashbox CODE]\n"
        "                                         the token scan dialog; with --screenshot it\n"
        "                                         is rendered off screen to a PNG file\n"
        "  pay --sum MINOR_UNITS --token TEXT --cashbox CODE [--valut N] [--type N]\n"
        "  cancel --rrn ID [--valut N] [--sum MINOR_UNITS]\n"
        "  send-ofd --rrn ID --qr TEXT            deliver a payment's fiscal receipt QR text\n"
        "  session                                JSON Lines on standard input, one answer\n"
        "                                         line per input line on standard output\n"
        "\n"
        "Options:\n"
        "  --plugin FILE     plugin library (default: libclickpass.so next to pos-host,\n"
        "                    in ../lib or in ../paysystems/clickpass)\n"
        "  --root DIR        root of the till store given to the settings store (default /)\n"
        "  --log-level L     debug, info, warn, error or off (default info); log lines go\n"
        "                    to standard error\n"
        "\n"
        "Session lines: {\"op\":\"pay\"|\"cancel\"|\"message\"|\"info\", ...} with the members\n"
        "sum, token, cashbox, valut, type, rrn as for the commands; \"message\" hands its\n"
        "\"message\" object to the plugin as a queued message. An \"id\" member is echoed\n"
        "back. A line that cannot be run, an empty one included, is answered with\n"
        "{\"error\":\"...\"} and the session goes on.\n"
        "\n"
        "Exit status: 0 success, 1 the plugin answered failure, 2 usage error or a plugin\n"
        "that cannot be loaded.\n");
}

} // namespace poshost
