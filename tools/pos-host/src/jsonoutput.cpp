/*
 * Turns a JSON object into one compact line and writes lines to a stream.
 */
#include "jsonoutput.h"

#include <QJsonDocument>

namespace poshost {

QByteArray toJsonLine(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void writeLine(const QByteArray &line, FILE *stream) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
    // Flushing at once lets a reader on a pipe see the line without waiting for a full buffer.
    std::fflush(stream);
}

} // namespace poshost
