/*
 * Builds JSON replies; a refusal takes its code, note and HTTP status from the refusal table and
 * then passes through jsonResponse like a plain object.
 */
#include "jsonreply.h"

#include <QJsonDocument>

namespace sandbox {

HttpResponse jsonResponse(const QJsonObject &object, int status) {
    HttpResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return response;
}

HttpResponse refusalResponse(Refusal refusal, const QString &detail) {
    const RefusalInfo &info = refusalInfo(refusal);
    QString note = QString::fromUtf8(info.note);
    // A detail of "amount" makes the note end in ": amount".
    if (!detail.isEmpty())
        note += QStringLiteral(": ") + detail;
    return jsonResponse(
        {{QStringLiteral("error_code"), info.errorCode}, {QStringLiteral("error_note"), note}},
        info.httpStatus);
}

} // namespace sandbox
