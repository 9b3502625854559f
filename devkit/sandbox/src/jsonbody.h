#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

// The body as a JSON object; nothing when it is empty, not JSON or not an object.
std::optional<QJsonObject> parseObjectBody(const std::string &body);

// A member that must be a JSON string.
std::optional<QString> stringMember(const QJsonObject &object, const QString &key);

// A member that must be a JSON number holding a whole value.
std::optional<std::int64_t> integerMember(const QJsonObject &object, const QString &key);

} // namespace sandbox
