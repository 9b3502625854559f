/*
 * Reads request bodies and their members through Qt's JSON classes, giving an empty optional where
 * Qt's own conversions would give a default value.
 */
#include "jsonbody.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace sandbox {

std::optional<QJsonObject> parseObjectBody(const std::string &body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    // A missing key yields an undefined value, which fails this test just as a wrong type does.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<std::int64_t> integerMember(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Beyond 2^53 a double no longer holds every whole number.
    constexpr double exactLimit = 9007199254740992.0;
    // 5.0 passes as 5, while 5.5 fails the first test and 1e300 the second.
    if (std::floor(number) != number || std::fabs(number) > exactLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

} // namespace sandbox
