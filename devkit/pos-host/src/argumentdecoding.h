#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace poshost {

struct DecodedArguments {
    QStringList arguments;
    QString error; // empty when every argument is text
};

// The arguments after the program name as text, in the locale's encoding as
// Qt reads file names. Qt has no text for bytes that are not valid in it: such
// an argument would reach Qt altered, a path naming another file or none, so
// it is an error that names the option it belongs to, never its bytes.
DecodedArguments decodeArguments(const QList<QByteArray> &raw);

} // namespace poshost
