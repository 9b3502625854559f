/*
 * Reads the settings below the root, checks them and the journal folder, and prints one merged
 * report. The plugin is not loaded.
 */
#include "configcommand.h"

#include "hostcommands.h"
#include "jsonoutput.h"
#include "settingsreport.h"

#include <QFileInfo>

namespace poshost {

int runConfig(const CommandLine &commandLine) {
    if (!QFileInfo(commandLine.rootDirectory).isDir()) {
        writeLine("pos-host: --root is not a directory\n", stderr);
        return ExitUsage;
    }
    SettingsCheck check = checkSettings(readSettingsFile(commandLine.rootDirectory));
    // Must precede the output and the exit status, since journal findings count among the warnings
    // too.
    addJournalCheck(check, checkJournalFolder(commandLine.rootDirectory));
    writeLine(commandLine.json ? toJsonLine(settingsJson(check)) : settingsText(check).toUtf8());
    // Warnings exit as a failed operation does.
    return check.warnings.isEmpty() ? ExitSuccess : ExitPluginFailure;
}

} // namespace poshost
