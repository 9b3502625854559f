#pragma once

#include "httpmessage.h"
#include "refusal.h"

#include <QJsonObject>
#include <QString>

namespace sandbox {

HttpResponse jsonResponse(const QJsonObject &object, int status = 200);

// {"error_code": code, "error_note": note}; a detail, when given, follows the note.
HttpResponse refusalResponse(Refusal refusal, const QString &detail = QString());

} // namespace sandbox
