#pragma once

#include "httpserver.h"
#include "servicesettings.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

struct CommandLine {
    ServiceSettings settings;
    ServerCapacity capacity;
    std::string listenHost = "127.0.0.1";
    std::uint16_t listenPort = 0;
    bool showHelp = false;
    bool showVersion = false;
};

struct CommandLineResult {
    std::optional<CommandLine> commandLine;
    std::string error;
};

// Reads the arguments after the program name. Help and version win over any
// mistake; an option given twice is one. Error texts never repeat a value, a
// stray argument or an unknown option, which may be the key.
CommandLineResult parseCommandLine(const QStringList &arguments);

// Qt's text of the options, then the requests, refusals and faults. Needs an
// application object, whose first argument is the program name in the usage.
std::string helpText();

} // namespace sandbox
