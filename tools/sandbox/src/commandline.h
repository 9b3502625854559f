/*
 * Declares the sandbox's parsed command line, with its defaults, and the functions that produce it
 * and the help text.
 */
#pragma once

#include "servicesettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct CommandLine {
    ServiceSettings settings;
    std::string listenHost = "127.0.0.1";
    std::uint16_t listenPort = 0;
    bool showHelp = false;
};

// On success commandLine is set and error is empty; on failure it is the reverse.
struct CommandLineResult {
    std::optional<CommandLine> commandLine;
    std::string error;
};

// Reads the arguments after the program name.
CommandLineResult parseCommandLine(const std::vector<std::string> &arguments);

std::string helpText();

} // namespace sandbox
