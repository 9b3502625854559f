/*
 * Lets Qt's parser format the options that addOptions registers, then appends hand-written notes.
 * Without a known command the notes cover the command list, the session line format and the exit
 * statuses; a command's own help ends with the exit statuses, and session also gets its line
 * format.
 */
#include "helptext.h"

#include "commanddefinitions.h"
#include "sessionline.h"

#include <QCommandLineParser>

namespace poshost {

namespace {

const QString kSessionLines =
    "\nSession lines: {\"op\":\"pay\"|\"cancel\"|\"message\"|\"info\", ...} with the members\n"
    "sum, token, cashbox, valut, type, rrn as for the commands; \"message\" hands its\n"
    "\"message\" object to the plugin as a queued message. An \"id\" member is echoed\n"
    "back. A line that cannot be run, an empty one included, is answered with\n"
    "{\"error\":\"...\"} and the session goes on; so is a line longer than\n"
    "%1 bytes (1 MiB), which is skipped unread.\n";

QString sessionLines() {
    // Only %1 follows the constant; the "1 MiB" beside it is fixed text and has to be changed
    // along with the limit.
    return kSessionLines.arg(kMaxSessionLineBytes);
}

const QString kExitStatus =
    "\nExit status: 0 success, 1 the plugin answered failure (config: a warning),\n"
    "2 usage error or a plugin that cannot be loaded.\n";

QString commandList() {
    QString text = "\nCommands ('pos-host COMMAND --help' shows the options of one):\n";
    // The negative width pads on the right: "pay" gets seven spaces to fill ten columns, and a
    // longer name is not cut.
    for (const CommandDefinition &definition : commandDefinitions())
        text += QString("  %1%2\n").arg(definition.name, -10).arg(definition.summary);
    return text;
}

} // namespace

QString helpText(const QString &command) {
    const CommandDefinition *definition = findCommand(command);
    QCommandLineParser parser;
    addOptions(parser, definition);
    if (!definition) {
        parser.setApplicationDescription(
            "Loads a payment-processing plugin the way the cash register does and drives it.");
        return parser.helpText() + commandList() + sessionLines() + kExitStatus;
    }
    return parser.helpText() + (definition->name == "session" ? sessionLines() : QString()) +
           kExitStatus;
}

} // namespace poshost
