#pragma once

#include <QList>
#include <QString>

class QCommandLineParser;

namespace poshost {

struct OptionDefinition {
    QString name;
    QString valueName; // empty for a switch
    QString description;
};

struct CommandDefinition {
    QString name;
    QString summary; // a line of the command list, and the description in its help
    QString needs;   // what the command must be given, for its help
    QList<OptionDefinition> options;
};

const QList<CommandDefinition> &commandDefinitions();
// Null when there is no such command.
const CommandDefinition *findCommand(const QString &name);
// --plugin, --root and --log-level: before or after the command.
const QList<OptionDefinition> &globalOptions();
// Whether some command or the global options have an option of this name.
bool isKnownOption(const QString &name);

// Help, version, the global options and, unless null, those of the command.
// The command itself is the parser's one positional argument.
void addOptions(QCommandLineParser &parser, const CommandDefinition *command);

} // namespace poshost
