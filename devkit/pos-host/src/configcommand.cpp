/*
 * Prints one report on the settings file and the journal folder below the root, as text or as a
 * JSON line. The findings gather in one SettingsCheck, which is printed once complete and then
 * decides the exit status.
 */
#include "configcommand.h"

#include "hostcommands.h"
#include "jsonoutput.h"
#include "settingsreport.h"
#include "strictmodes.h"

#include <QFileInfo>

#include <unistd.h>

namespace poshost {

int runConfig(const CommandLine &commandLine) {
    if (!QFileInfo(commandLine.rootDirectory).isDir()) {
        writeLine("pos-host: --root is not a directory\n", stderr);
        return ExitUsage;
    }
    SettingsCheck check = checkSettings(readSettingsFile(commandLine.rootDirectory));
    // runHost refuses to go on after this same check; here it becomes a warning, so the rest is
    // still reported.
    const QString strictProblem = strictModesProblem(check.file.path, ::geteuid());
    if (!strictProblem.isEmpty())
        check.warnings << SettingsWarning{
            "othersCanChange",
            "others can change it, so pos-host's other commands refuse it: " + strictProblem};
    addJournalCheck(check, checkJournalFolder(commandLine.rootDirectory));
    writeLine(commandLine.json ? toJsonLine(settingsJson(check)) : settingsText(check).toUtf8());
    // Warnings exit as a failed operation does.
    return check.warnings.isEmpty() ? ExitSuccess : ExitPluginFailure;
}

} // namespace poshost
