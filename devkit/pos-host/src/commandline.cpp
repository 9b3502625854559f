/*
 * Turns the arguments into a CommandLine or one error text, in two passes. The first parser reads
 * the global options and stops at the command; the second, set up from that command's definition,
 * reads what follows. Both passes feed the same result, set of seen options and error, which is
 * how a repeat on either side of the command is noticed. The check for missing values comes last,
 * when both passes are done and no error was found.
 */
#include "commandline.h"

#include "commanddefinitions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace poshost {

namespace {

const QStringList kLogLevels{"debug", "info", "warn", "error", "off"};

enum class NumberReading { Read, NotWhole, OutOfRange };

// A whole number beyond 32 bits is not "not a whole number": it is told apart
// so that the message can name the range.
NumberReading readInt32(const QString &text, qint32 *value) {
    bool ok = false;
    // toLongLong fails for text that is no number and for one beyond 64 bits alike, so the pattern
    // below tells them apart: "12.5" is NotWhole, while twenty nines in a row are OutOfRange.
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok) {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        return digits.match(text.trimmed()).hasMatch() ? NumberReading::OutOfRange
                                                       : NumberReading::NotWhole;
    }
    // 3000000000 fits 64 bits but not 32, so it ends here. *value is written on success alone.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return NumberReading::OutOfRange;
    *value = static_cast<qint32>(number);
    return NumberReading::Read;
}

QString commandNames() {
    QStringList names;
    for (const CommandDefinition &definition : commandDefinitions())
        names << definition.name;
    return names.join(", ");
}

// An unknown name is not repeated: it may be a token typed after a dash.
QString unknownOptionError(const QStringList &names, const CommandDefinition *command) {
    // The first name that belongs to some command or to the global options decides the message:
    // "--sum 5 pay" gives "must follow the command", and "pay --qr x" gives "does not apply to
    // pay".
    for (const QString &name : names) {
        if (!isKnownOption(name))
            continue;
        if (!command)
            return QString("option --%1 must follow the command").arg(name);
        return QString("option --%1 does not apply to %2").arg(name, command->name);
    }
    const QString target = command ? " for " + command->name : QString();
    return "unknown option" + target + " (not repeated here, in case it holds a token)";
}

// Meant for one run: result, seen and error gather over both passes and are not reset.
class Reader {
public:
    ParsedCommandLine run(const QStringList &arguments) {
        QCommandLineParser globals;
        addOptions(globals, nullptr);
        // The command and all after it are left to the command's own parser.
        globals.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        const bool globalsRead = globals.parse(withProgram(arguments));
        take(globals, globalsRead, nullptr);

        // For "--root /x pay --sum 5" this holds "pay", "--sum" and "5".
        const QStringList rest = globals.positionalArguments();
        if (!rest.isEmpty())
            readCommand(rest);
        // Comes before the error is looked at, so "pay --help" gives help although the sum, token
        // and cashbox are missing.
        if (result.help || result.version)
            return ParsedCommandLine{result, QString()};
        if (error.isEmpty())
            checkComplete();
        return ParsedCommandLine{result, error};
    }

private:
    static QStringList withProgram(const QStringList &arguments) {
        // QCommandLineParser::parse skips the first element as the program name; without this one
        // the first real argument would be lost.
        return QStringList{"pos-host"} + arguments;
    }

    void readCommand(const QStringList &rest) {
        const CommandDefinition *command = findCommand(rest.first());
        if (!command) {
            fail(QString("unknown command (expected one of: %1)").arg(commandNames()));
            return;
        }
        // Set before the options are parsed, so that the result names the command even when they
        // hold a mistake.
        result.command = command->name;
        QCommandLineParser parser;
        addOptions(parser, command);
        const bool read = parser.parse(withProgram(rest.mid(1)));
        take(parser, read, command);
        if (!parser.positionalArguments().isEmpty())
            fail(QString("unexpected argument after the command %1 (not repeated here, in case "
                         "it is a token)")
                     .arg(command->name));
    }

    // Takes over what a parser found even when parsing failed, so that --help beside a mistake is
    // still seen. The parse error is recorded first because an option without its value comes
    // through below as an empty string, and --sum would then report "needs a whole number"
    // instead.
    void take(const QCommandLineParser &parser, bool read, const CommandDefinition *command) {
        if (!parser.unknownOptionNames().isEmpty())
            fail(unknownOptionError(parser.unknownOptionNames(), command));
        else if (!read)
            fail(parser.errorText()); // a known option without its value, or one with a value
        QStringList found;
        // optionNames() has an entry for each occurrence, as typed, so -h is folded into help
        // before the comparison. Since seen spans both passes, "--root a pay --root b" is caught
        // in the second one.
        for (const QString &name : parser.optionNames()) {
            const QString option = name == "h" ? "help" : name;
            if (seen.contains(option))
                fail(QString("option --%1 given twice").arg(option));
            seen.insert(option);
            if (!found.contains(option))
                found << option;
        }
        // Each option is set once, even if it was repeated; value() gives the last one typed.
        for (const QString &option : found)
            setOption(option, parser.value(option));
    }

    // Keeps the first error, so the order of the checks decides which mistake the user is told
    // about.
    void fail(const QString &text) {
        if (error.isEmpty())
            error = text;
    }

    // Names reaching the last branch are sum, valut and type; an option with a text value must
    // have its own branch above it.
    void setOption(const QString &name, const QString &value) {
        RequestFields &fields = result.fields;
        if (name == "help")
            result.help = true;
        else if (name == "version")
            result.version = true;
        else if (name == "json")
            result.json = true;
        else if (name == "plugin")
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

    // A value that cannot be read leaves its field unset, and the error recorded here ends the run
    // before the missing fields are checked.
    void setNumber(const QString &name, const QString &value) {
        qint32 number = 0;
        switch (readInt32(value, &number)) {
        case NumberReading::NotWhole:
            fail(QString("option --%1 needs a whole number").arg(name));
            return;
        case NumberReading::OutOfRange:
            fail(QString("option --%1 takes a whole number from %2 to %3")
                     .arg(name)
                     .arg(std::numeric_limits<qint32>::min())
                     .arg(std::numeric_limits<qint32>::max()));
            return;
        case NumberReading::Read:
            break;
        }
        if (name == "sum")
            result.fields.sum = number;
        else if (name == "valut")
            result.fields.valut = number;
        else
            result.fields.type = number;
    }

    void checkComplete() {
        if (result.command.isEmpty()) {
            fail("no command given");
            return;
        }
        if (!kLogLevels.contains(result.logLevel)) {
            fail(QString("--log-level must be one of: %1").arg(kLogLevels.join(", ")));
            return;
        }
        // The default is "/", so this is empty only when an empty value was given.
        if (result.rootDirectory.isEmpty()) {
            fail("--root needs a directory");
            return;
        }
        // An empty path otherwise means "look for the plugin", so an explicit --plugin "" has to
        // be told from an absent one through seen.
        if (seen.contains("plugin") && result.pluginPath.isEmpty()) {
            fail("--plugin needs a file");
            return;
        }
        // Without this, runDialog would take the empty path for no screenshot and open the dialog
        // instead.
        if (seen.contains("screenshot") && result.screenshotPath.isEmpty()) {
            fail("--screenshot needs a file");
            return;
        }
        const QString missing = missingField();
        if (!missing.isEmpty())
            fail(QString("%1 needs --%2").arg(result.command, missing));
    }

    // Gives the option's name without dashes, or an empty string when nothing is missing.
    // runCommand relies on it when it reads rrn and qr for send-ofd without checking them.
    QString missingField() const {
        const RequestFields &fields = result.fields;
        if (result.command == "pay")
            return missingPaymentField(fields);
        if (result.command == "cancel")
            return missingCancelField(fields);
        if (result.command == "send-ofd")
            return missingOfdField(fields);
        // Both or neither is fine; with --sum 500 alone the answer is "cashbox".
        if (result.command == "dialog" && fields.sum.has_value() != fields.cashbox.has_value())
            return fields.sum ? "cashbox" : "sum";
        return QString();
    }

    CommandLine result;
    // Option names from both passes, with h stored as help.
    QSet<QString> seen;
    QString error;
};

} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments) {
    return Reader().run(arguments);
}

} // namespace poshost
