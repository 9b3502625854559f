/*
 * Decodes raw arguments with the locale's codec and detects loss by encoding each text back and
 * comparing bytes. On the first mismatch it builds an error that names the option or the position,
 * and never quotes the argument.
 */
#include "argumentdecoding.h"

#include "commanddefinitions.h"

#include <QTextCodec>

namespace poshost {

namespace {

// "--root", "-root" or "--root=…" of a known option; empty for anything else.
QString optionNameOf(const QString &argument) {
    if (!argument.startsWith('-'))
        return QString();
    // "--root=/a" loses its dashes, then everything from the first '=', which leaves "root".
    QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
    name = name.section('=', 0, 0);
    return isKnownOption(name) ? name : QString();
}

QString undecodableError(const QStringList &decoded, int index) {
    const QString encoding = QString::fromLatin1(QTextCodec::codecForLocale()->name());
    QString option = optionNameOf(decoded.at(index));
    // Without '=' the value is an argument of its own, so the option is the one before it. That
    // one has already passed the round trip, so its name is intact.
    if (option.isEmpty() || !decoded.at(index).contains('='))
        option = index > 0 ? optionNameOf(decoded.at(index - 1)) : QString();
    if (option.isEmpty())
        return QString("argument %1 is not valid %2 text, the locale's encoding (not repeated "
                       "here, in case it holds a token)")
            .arg(index + 1)
            .arg(encoding);
    return QString("the value of --%1 is not valid %2 text, the locale's encoding, and would "
                   "reach the plugin altered; for a path, use one without such bytes (a "
                   "symbolic link will do)")
        .arg(option, encoding);
}

} // namespace

DecodedArguments decodeArguments(const QList<QByteArray> &raw) {
    DecodedArguments result;
    for (const QByteArray &argument : raw)
        result.arguments << QString::fromLocal8Bit(argument);
    for (int i = 0; i < raw.size(); ++i) {
        // In UTF-8 a stray byte 0xFF decodes to U+FFFD, which encodes back as EF BF BD and so
        // differs.
        if (result.arguments.at(i).toLocal8Bit() != raw.at(i)) {
            result.error = undecodableError(result.arguments, i);
            break;
        }
    }
    return result;
}

} // namespace poshost
