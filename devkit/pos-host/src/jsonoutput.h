#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdio>

namespace poshost {

// One compact UTF-8 JSON object and a line break. Every control character
// inside its strings is written as a \u escape, so the line is safe to show.
QByteArray toJsonLine(const QJsonObject &object);

// Writes the line and flushes at once, so that a reader on a pipe sees it.
void writeLine(const QByteArray &line, FILE *stream = stdout);

} // namespace poshost
