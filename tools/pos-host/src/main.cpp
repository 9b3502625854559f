#include "commandline.h"
#include "hostcommands.h"
#include "jsonoutput.h"
#include "usage.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const poshost::ParsedCommandLine parsed = poshost::parseCommandLine(arguments);
    if (parsed.commandLine.help) {
        poshost::writeLine(poshost::usageText().toUtf8());
        return poshost::ExitSuccess;
    }
    QString error = parsed.error;
    if (error.isEmpty())
        error = poshost::prepareDisplay(parsed.commandLine);
    if (!error.isEmpty()) {
        poshost::writeLine("pos-host: " + error.toUtf8() + "\nTry 'pos-host --help'.\n", stderr);
        return poshost::ExitUsage;
    }

    // Qt reads options of its own ("-plugin", "-platform", ...) from the
    // arguments it is given; ours are parsed already, so it gets none of them.
    int qtArgc = 1;
    std::unique_ptr<QCoreApplication> application;
    if (poshost::needsWidgets(parsed.commandLine))
        application = std::make_unique<QApplication>(qtArgc, argv);
    else
        application = std::make_unique<QCoreApplication>(qtArgc, argv);
    return poshost::runHost(parsed.commandLine);
}
