#pragma once

#include "requestfields.h"

#include <QString>
#include <QStringList>

namespace poshost {

struct CommandLine {
    QString pluginPath; // empty: look for the plugin next to pos-host
    QString rootDirectory = "/";
    QString logLevel = "info";
    QString command;
    RequestFields fields;
    QString screenshotPath;
    bool json = false;
    bool help = false;
    bool version = false;
};

struct ParsedCommandLine {
    CommandLine commandLine;
    QString error; // empty when the arguments are fine
};

// Parses the arguments after the program name: the global options and the
// command first, then the command's own options; global options may stand
// on either side of the command. Help and version win over any mistake. An
// option given twice is a mistake. Error texts name known options only and
// never repeat a value or a stray argument, so that a token typed in the
// wrong place is not printed.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

} // namespace poshost
