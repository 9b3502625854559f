#include "jsonoutput.h"

#include "controltext.h"

#include <QJsonDocument>

namespace poshost {

namespace {

// Qt writes C0 controls inside strings as escapes but DEL, C1, the line and
// paragraph separators and the format characters (bidirectional overrides,
// zero-width ones) as they are, where a terminal acts on them or reorders the
// line. Outside its strings JSON holds none of them, so each becomes its \u
// escape: the same value for a reader, nothing for the terminal.
QByteArray escapeRawControls(const QByteArray &json) {
    const QString text = QString::fromUtf8(json);
    if (!controltext::needsEscaping(text))
        return json;
    return controltext::escapeControlsAsUnicode(text).toUtf8();
}

} // namespace

QByteArray toJsonLine(const QJsonObject &object) {
    return escapeRawControls(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n';
}

void writeLine(const QByteArray &line, FILE *stream) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
    std::fflush(stream);
}

} // namespace poshost
