#pragma once

#include "clickpassinterface.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

// The result a request must give, for one EXPECT_EQ against it by the
// result's operator==; cardType and exchangeFailed take no part there, so
// a test that cares checks them apart.
inline clickpass::Interface::RequestResult expectedResult(bool success, int code,
                                                          const tr::Tr &message = tr::Tr(),
                                                          const QJsonObject &data = QJsonObject(),
                                                          const QString &paymentId = QString()) {
    clickpass::Interface::RequestResult result;
    result.success = success;
    result.code = code;
    result.message = message;
    result.data = data;
    result.paymentId = paymentId;
    return result;
}

inline QJsonObject replyObject(const QByteArray &reply) {
    return QJsonDocument::fromJson(reply).object();
}

namespace clickpass {
// Each compared field in a failure message.
inline void PrintTo(const Interface::RequestResult &result, std::ostream *out) {
    *out << "{success " << result.success << ", code " << result.code << ", message "
         << result.message.id().toStdString() << " \"" << result.message.ru().toStdString()
         << "\", data " << QJsonDocument(result.data).toJson(QJsonDocument::Compact).toStdString()
         << ", paymentId \"" << result.paymentId.toStdString() << "\"}";
}
} // namespace clickpass
