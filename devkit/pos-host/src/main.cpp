#include "argumentdecoding.h"
#include "commandline.h"
#include "configcommand.h"
#include "helptext.h"
#include "hostcommands.h"
#include "jsonoutput.h"
#include "version.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

// The help is made by Qt's parser, which takes the program name from the
// application's first argument: "pos-host", however it was started.
int printHelp(const QString &command) {
    int argc = 1;
    char name[] = "pos-host";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    poshost::writeLine(poshost::helpText(command).toUtf8());
    return poshost::ExitSuccess;
}

} // namespace

int main(int argc, char **argv) {
    QList<QByteArray> raw;
    for (int i = 1; i < argc; ++i)
        raw << QByteArray(argv[i]);
    const poshost::DecodedArguments decoded = poshost::decodeArguments(raw);

    const poshost::ParsedCommandLine parsed = poshost::parseCommandLine(decoded.arguments);
    const poshost::CommandLine &commandLine = parsed.commandLine;
    if (commandLine.help)
        return printHelp(commandLine.command);
    if (commandLine.version) {
        poshost::writeLine("pos-host " + poshost::posHostVersion().toUtf8() + '\n');
        return poshost::ExitSuccess;
    }
    QString error = decoded.error.isEmpty() ? parsed.error : decoded.error;
    if (error.isEmpty())
        error = poshost::prepareDisplay(commandLine);
    if (!error.isEmpty()) {
        const QString help = QStringList{"pos-host", commandLine.command, "--help"}.join(' ');
        poshost::writeLine("pos-host: " + error.toUtf8() + "\nTry '" + help.simplified().toUtf8() +
                               "'.\n",
                           stderr);
        return poshost::ExitUsage;
    }
    if (commandLine.command == "config")
        return poshost::runConfig(commandLine);

    // Qt reads options of its own ("-plugin", "-platform", ...) from the
    // arguments it is given; ours are parsed already, so it gets none of them.
    int qtArgc = 1;
    std::unique_ptr<QCoreApplication> application;
    if (poshost::needsWidgets(commandLine))
        application = std::make_unique<QApplication>(qtArgc, argv);
    else
        application = std::make_unique<QCoreApplication>(qtArgc, argv);
    return poshost::runHost(commandLine);
}
