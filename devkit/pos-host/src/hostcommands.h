#pragma once

#include "commandline.h"

namespace poshost {

enum ExitStatus {
    ExitSuccess = 0,
    ExitPluginFailure = 1, // the plugin answered failure
    ExitUsage = 2,         // bad arguments, or a plugin that cannot be loaded or cast
};

// Whether the command needs a QApplication rather than a QCoreApplication.
bool needsWidgets(const CommandLine &commandLine);

// Chooses the off-screen platform for a screenshot when none was chosen;
// returns an error text when the dialog has nowhere to be shown.
QString prepareDisplay(const CommandLine &commandLine);

// Sets up logging and the settings store, loads the plugin and runs the
// command. The application object must exist.
int runHost(const CommandLine &commandLine);

} // namespace poshost
