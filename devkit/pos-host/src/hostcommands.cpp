/*
 * Runs one command against the payment plugin and turns the outcome into JSON lines on standard
 * output, error texts on standard error and an exit status. runHost checks the root, the plugin
 * file and the settings file, puts the settings store in place, loads the plugin and hands it to
 * runCommand, which picks the call by the command's name. needsWidgets and prepareDisplay come
 * earlier: they settle which application object is made and on which platform, and runHost needs
 * that object.
 */
#include "hostcommands.h"

#include "answerjson.h"
#include "boundedlinereader.h"
#include "clickpasssettings.h"
#include "config.h"
#include "jsonoutput.h"
#include "loadedplugin.h"
#include "log4qt/logmanager.h"
#include "ofdmessage.h"
#include "plugininfo.h"
#include "pluginlocator.h"
#include "scandialog.h"
#include "sessionline.h"
#include "singleton.h"
#include "strictmodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <unistd.h>

namespace poshost {

namespace {

void reportError(const QString &text) {
    writeLine("pos-host: " + text.toUtf8() + '\n', stderr);
}

int answerStatus(bool success) {
    return success ? ExitSuccess : ExitPluginFailure;
}

int runAnswer(const PaymentProcessingAnswer &answer) {
    writeLine(toJsonLine(answerToJson(answer)));
    return answerStatus(answer.isSuccess());
}

int runDelivery(bool delivered) {
    writeLine(toJsonLine(QJsonObject{{"delivered", delivered}}));
    return answerStatus(delivered);
}

// Lines are handled one at a time until the input ends. A failed payment shows in its answer line
// alone: the exit status is success once the input is used up.
int runSession(AbstractPaymentProcessing &processing, const QJsonObject &metaData) {
    BoundedLineReader input(STDIN_FILENO, kMaxSessionLineBytes);
    QByteArray line;
    for (;;) {
        const BoundedLineReader::Result read = input.next(&line);
        if (read == BoundedLineReader::Result::End)
            return ExitSuccess;
        // A line that was too long gets an answer too, so the n-th answer belongs to the n-th
        // line.
        writeLine(read == BoundedLineReader::Result::TooLong
                      ? tooLongSessionLineAnswer()
                      : handleSessionLine(processing, line, metaData));
    }
}

int saveScreenshot(ScanDialog &dialog, const QString &path) {
    dialog.show();
    // Lets Qt deliver the pending show and layout events before the dialog is grabbed, as no event
    // loop runs here.
    QCoreApplication::processEvents();
    const QPixmap shot = dialog.grab();
    if (!shot.save(path, "PNG")) {
        reportError("cannot write the screenshot to the file of --screenshot");
        return ExitUsage;
    }
    writeLine(toJsonLine(
        QJsonObject{{"screenshot", path}, {"width", shot.width()}, {"height", shot.height()}}));
    return ExitSuccess;
}

int runDialog(AbstractPaymentProcessing &processing, const CommandLine &commandLine) {
    std::optional<DialogPayment> payment;
    // The command line parser has refused a sum without a cashbox, so the empty fallback is not
    // reached from there.
    if (commandLine.fields.sum)
        payment = DialogPayment{*commandLine.fields.sum, commandLine.fields.cashbox.value_or("")};

    ScanDialog dialog(processing, payment);
    if (!commandLine.screenshotPath.isEmpty())
        return saveScreenshot(dialog, commandLine.screenshotPath);

    // Each answer is printed as it comes, while the dialog is still open; the exit status follows
    // the last one.
    QObject::connect(&dialog, &ScanDialog::answered, [](const PaymentProcessingAnswer &answer) {
        writeLine(toJsonLine(answerToJson(answer)));
    });
    dialog.exec();
    const auto answer = dialog.lastAnswer();
    // Closing the dialog without any answer counts as success.
    return answer ? answerStatus(answer->isSuccess()) : ExitSuccess;
}

int runCommand(const LoadedPlugin &plugin, const CommandLine &commandLine) {
    AbstractPaymentProcessing &processing = *plugin.processing();
    const RequestFields &fields = commandLine.fields;
    const QString &command = commandLine.command;
    if (command == "pay")
        return runAnswer(processing.payment(makePaymentRequest(fields)));
    if (command == "cancel")
        return runAnswer(processing.cancel(makeCancelRequest(fields)));
    // Both fields may be read unchecked because parsing fails for send-ofd when either is missing.
    if (command == "send-ofd")
        return runDelivery(processing.sendEnqueuedMessage(makeOfdMessage(*fields.rrn, *fields.qr)));
    if (command == "session")
        return runSession(processing, plugin.metaData());
    if (command == "dialog")
        return runDialog(processing, commandLine);
    // What is left is info. The config command is served by runConfig and would also end here if
    // it were passed in.
    writeLine(toJsonLine(pluginInfo(plugin.metaData(), processing)));
    return ExitSuccess;
}

// A path given by the user is returned as it stands. Otherwise an empty result means the error is
// already reported, so the caller just exits.
QString choosePlugin(const CommandLine &commandLine) {
    if (!commandLine.pluginPath.isEmpty())
        return commandLine.pluginPath;
    const QStringList candidates =
        defaultPluginCandidates(QCoreApplication::applicationDirPath(), commandLine.rootDirectory);
    const QString found = findDefaultPlugin(candidates);
    if (found.isEmpty())
        reportError("no plugin found; looked for " + candidates.join(", ") +
                    "; name one with --plugin FILE");
    return found;
}

} // namespace

bool needsWidgets(const CommandLine &commandLine) {
    return commandLine.command == "dialog";
}

// Must run before the application object is made, because Qt reads QT_QPA_PLATFORM while building
// it. A platform already set in the environment is kept, for a screenshot too.
QString prepareDisplay(const CommandLine &commandLine) {
    if (!needsWidgets(commandLine) || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QString();
    if (!commandLine.screenshotPath.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return QString();
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no display to show the dialog on; use --screenshot FILE or set QT_QPA_PLATFORM";
    return QString();
}

int runHost(const CommandLine &commandLine) {
    // Done first, so that the threshold holds for the plugin's loading as well.
    Log4Qt::LogManager::setThreshold(Log4Qt::Level::fromString(commandLine.logLevel));

    if (!QFileInfo(commandLine.rootDirectory).isDir()) {
        reportError("--root is not a directory");
        return ExitUsage;
    }
    const QString pluginPath = choosePlugin(commandLine);
    if (pluginPath.isEmpty())
        return ExitUsage;
    // Whoever can change the plugin or its settings could make this user,
    // root too, run code or pay where they want.
    const QString pluginProblem = strictModesProblem(pluginPath, ::geteuid());
    if (!pluginProblem.isEmpty()) {
        reportError("refusing to load the plugin " + pluginPath + ": " + pluginProblem);
        return ExitUsage;
    }
    const QString settingsPath =
        QDir::cleanPath(commandLine.rootDirectory + QLatin1Char('/') +
                        QString::fromLatin1(clickpass::settings::kFilePath));
    const QString settingsProblem = strictModesProblem(settingsPath, ::geteuid());
    if (!settingsProblem.isEmpty()) {
        reportError("refusing to read the settings file " + settingsPath + ": " + settingsProblem);
        return ExitUsage;
    }

    // The plugin reads its settings while it is being built, so the store
    // must be in place before the library is loaded.
    Config config(commandLine.rootDirectory);
    Singleton<Config>::setInstance(&config);
    // The plugin checks the settings file's mode itself, below the same root.
    qputenv(clickpass::settings::kTillRootVariable, QFile::encodeName(commandLine.rootDirectory));
    // Stays at this value when the plugin cannot be loaded or cast.
    int status = ExitUsage;
    {
        // The inner block destroys the plugin, and with it the processing object, while the
        // settings store is still registered.
        LoadedPlugin plugin(pluginPath);
        if (plugin.processing())
            status = runCommand(plugin, commandLine);
        else
            reportError(plugin.error());
    }
    // config lives on this function's stack, so its pointer must be gone from the singleton before
    // the return.
    Singleton<Config>::setInstance(nullptr);
    return status;
}

} // namespace poshost
