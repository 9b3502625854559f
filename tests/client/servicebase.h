#pragma once

#include <QString>

// The service url the client tests configure; their fake REST client answers
// in its place, so nothing listens there.
inline const QString base = QStringLiteral("http://127.0.0.1:9/api/");
