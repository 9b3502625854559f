#pragma once

#include "scriptedrestclient.h"

#include <QByteArray>
#include <QList>

// Splits the bytes at each NUL; every piece is one reply body.
QList<QByteArray> splitReplies(const QByteArray &bytes);

// Scripts the replies of one fuzz input, in order. A reply of the one byte
// 0x01 makes its exchange fail in transport, as a dropped connection would;
// so does every exchange past the last reply. Bodies are parsed as the real
// client parses them, with Qt's one parser leak kept out of the reports.
void scriptReplies(tests::doubles::ScriptedRestClient &client, const QList<QByteArray> &replies);
