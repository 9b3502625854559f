#pragma once

#include <QJsonValue>
#include <QVariant>

namespace poshost {

// Converts a value of an answer or a message to JSON. A QJsonValue held in
// the variant is taken as that JSON value; undefined and invalid become null,
// so that a key never silently disappears from the output.
QJsonValue variantToJson(const QVariant &value);

} // namespace poshost
