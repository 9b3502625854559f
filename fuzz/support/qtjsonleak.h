#pragma once

#include <QByteArray>
#include <QJsonDocument>

// Qt 5.15's JSON parser leaks an object or array value that a repeated
// member name replaces. These keep that one leak of Qt's out of the reports,
// and nothing else.

// QJsonDocument::fromJson with the leak checker blind to what it allocates.
QJsonDocument parseJsonUnchecked(const QByteArray &json);

// Whether parsing the text may hit that leak: it repeats a member name
// within one object, or it is not valid JSON (the parser may have met a
// repeated name before the error).
bool mayLeakInQtParser(const QByteArray &json);
