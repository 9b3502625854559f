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
    bool help = false;
};

struct ParsedCommandLine {
    CommandLine commandLine;
    QString error; // empty when the arguments are fine
};

// Parses the arguments after the program name. Global options may stand
// before or after the command. Error texts name options but never repeat
// values, so that a token typed in the wrong place is not printed.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

} // namespace poshost
