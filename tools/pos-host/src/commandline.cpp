/*
 * Turns the argument list into a CommandLine or one error text. Parser reads the arguments from
 * left to right, checking each option against the command seen so far and storing its value at
 * once. Checks that need the whole line, such as required fields, wait until the arguments are
 * used up. The first error ends the parse.
 */
#include "commandline.h"

#include <QMap>
#include <QSet>

#include <limits>

namespace poshost {

namespace {

const QStringList kLogLevels{"debug", "info", "warn", "error", "off"};

// The keys double as the list of valid commands. QMap keeps them sorted, so the error for an
// unknown command lists them alphabetically.
const QMap<QString, QStringList> &commandOptions() {
    static const QMap<QString, QStringList> options{
        {"info", {}},
        {"dialog", {"screenshot", "sum", "cashbox"}},
        {"pay", {"sum", "token", "cashbox", "valut", "type"}},
        {"cancel", {"rrn", "valut", "sum"}},
        {"send-ofd", {"rrn", "qr"}},
        {"session", {}},
    };
    return options;
}

const QStringList kGlobalOptions{"plugin", "root", "log-level"};

bool parseInt32(const QString &text, qint32 *value) {
    bool ok = false;
    // Parsing into 64 bits first lets the range check see values just outside qint32: 2147483648
    // parses here and is then refused. On failure the caller's value stays as it was.
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<qint32>::min() ||
        number > std::numeric_limits<qint32>::max())
        return false;
    *value = static_cast<qint32>(number);
    return true;
}

// Serves a single run: index marks the next unread argument, and both it and the collected results
// carry over from one argument to the next.
class Parser {
public:
    explicit Parser(const QStringList &arguments)
        : arguments(arguments) {}

    ParsedCommandLine run() {
        while (index < arguments.size() && error.isEmpty())
            takeArgument();
        // Help skips the completeness check but does not stop the loop, so "pay --help --bogus"
        // returns with both help and an error set.
        if (error.isEmpty() && !result.help)
            checkComplete();
        return ParsedCommandLine{result, error};
    }

private:
    void takeArgument() {
        const QString argument = arguments.at(index++);
        if (argument == "--help" || argument == "-h") {
            result.help = true;
            return;
        }
        if (argument.startsWith("--")) {
            takeOption(argument.mid(2));
            return;
        }
        // Only the first command name is taken as the command. In "info session" the second word
        // falls through to the error below, which gives its position, 2, as index has already
        // moved past it.
        if (result.command.isEmpty() && commandOptions().contains(argument)) {
            result.command = argument;
            return;
        }
        if (result.command.isEmpty())
            error = QString("unknown command (expected one of: %1)")
                        .arg(commandOptions().keys().join(", "));
        else
            error = QString("unexpected argument %1 after the command %2")
                        .arg(index)
                        .arg(result.command);
    }

    void takeOption(const QString &body) {
        const int equals = body.indexOf('=');
        const QString name = equals < 0 ? body : body.left(equals);
        const bool global = kGlobalOptions.contains(name);
        // Before a command is read the lookup gives an empty list, so only global options are
        // accepted there.
        const bool ofCommand = commandOptions().value(result.command).contains(name);
        if (!global && !ofCommand) {
            // The three messages tell apart a name no command has, an option placed too early and
            // an option of another command.
            if (!isKnownAnywhere(name))
                error = QString("unknown option --%1").arg(name);
            else if (result.command.isEmpty())
                error = QString("option --%1 must follow the command").arg(name);
            else
                error = QString("option --%1 does not apply to %2").arg(name, result.command);
            return;
        }
        if (seen.contains(name)) {
            error = QString("option --%1 given twice").arg(name);
            return;
        }
        // Remembered apart from the value, so that checkComplete can tell "--plugin=" from no
        // --plugin at all.
        seen.insert(name);

        QString value;
        if (equals >= 0) {
            value = body.mid(equals + 1);
        } else if (index < arguments.size()) {
            // The next argument is the value even when it starts with a dash, which lets "--sum
            // -500" through.
            value = arguments.at(index++);
        } else {
            error = QString("option --%1 needs a value").arg(name);
            return;
        }
        setOption(name, value);
    }

    static bool isKnownAnywhere(const QString &name) {
        for (const QStringList &options : commandOptions())
            if (options.contains(name))
                return true;
        return false;
    }

    // The name has already been checked by takeOption. Names without a branch here go to
    // setNumber, so a new text option needs its own branch or its value would have to be a number.
    void setOption(const QString &name, const QString &value) {
        RequestFields &fields = result.fields;
        if (name == "plugin")
            result.pluginPath = value;
        else if (name == "root")
            result.rootDirectory = value;
        else if (name == "log-level")
            result.logLevel = value;
        else if (name == "screenshot")
            result.screenshotPath = value;
        else if (name == "token")
            fields.token = value;
        else if (name == "cashbox")
            fields.cashbox = value;
        else if (name == "rrn")
            fields.rrn = value;
        else if (name == "qr")
            fields.qr = value;
        else
            setNumber(name, value);
    }

    void setNumber(const QString &name, const QString &value) {
        qint32 number = 0;
        if (!parseInt32(value, &number)) {
            error = QString("option --%1 needs a whole number").arg(name);
            return;
        }
        if (name == "sum")
            result.fields.sum = number;
        else if (name == "valut")
            result.fields.valut = number;
        else if (name == "type")
            result.fields.type = number;
    }

    // Runs after the loop because options may come in any order. The command is checked first, as
    // the required fields depend on it.
    void checkComplete() {
        if (result.command.isEmpty()) {
            error = "no command given";
            return;
        }
        if (!kLogLevels.contains(result.logLevel)) {
            error = QString("--log-level must be one of: %1").arg(kLogLevels.join(", "));
            return;
        }
        // The default is "/", so the path can be empty only when the option was given an empty
        // value.
        if (result.rootDirectory.isEmpty()) {
            error = "--root needs a directory";
            return;
        }
        // An empty path is an error only if the option was given; otherwise it asks for the
        // default search.
        if (seen.contains("plugin") && result.pluginPath.isEmpty()) {
            error = "--plugin needs a file";
            return;
        }
        if (seen.contains("screenshot") && result.screenshotPath.isEmpty()) {
            error = "--screenshot needs a file";
            return;
        }
        const QString missing = missingField();
        if (!missing.isEmpty())
            error = QString("%1 needs --%2").arg(result.command, missing);
    }

    QString missingField() const {
        const RequestFields &fields = result.fields;
        if (result.command == "pay")
            return missingPaymentField(fields);
        if (result.command == "cancel")
            return missingCancelField(fields);
        if (result.command == "send-ofd")
            return missingOfdField(fields);
        // For dialog both fields may be absent, but one alone is incomplete: with only --sum the
        // result is "cashbox", reported as "dialog needs --cashbox".
        if (result.command == "dialog" && fields.sum.has_value() != fields.cashbox.has_value())
            return fields.sum ? "cashbox" : "sum";
        // Empty text means that nothing is missing.
        return QString();
    }

    const QStringList arguments;
    int index = 0;
    CommandLine result;
    QSet<QString> seen;
    QString error;
};

} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments) {
    return Parser(arguments).run();
}

} // namespace poshost
