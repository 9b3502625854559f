#include "configparser/iniparser.h"

#include <QStringList>

namespace config {

namespace {

bool isComment(const QString &line) {
    return line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'));
}

bool isSectionHeader(const QString &line) {
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

// No looked-up key holds a NUL.
const QString unreachableSection = QString(QChar(0));

} // namespace

QHash<QString, QString> parseIni(const QByteArray &content) {
    // Decoded with its length: a NUL byte must not end the text.
    QString text = QString::fromUtf8(content.constData(), content.size());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QHash<QString, QString> values;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed(); // also drops the '\r' of CRLF files
        if (line.isEmpty() || isComment(line))
            continue;
        // A NUL byte spoils its own line only. A spoiled section header still
        // ends the section before it: the keys that follow belong to none.
        if (line.contains(QChar(0))) {
            if (line.startsWith(QLatin1Char('[')))
                section = unreachableSection;
            continue;
        }
        if (isSectionHeader(line)) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        values.insert(section + QLatin1Char(':') + key, line.mid(equals + 1).trimmed());
    }
    return values;
}

} // namespace config
