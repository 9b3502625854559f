/*
 * Turns a QVariant tree into JSON by recursion. variantToJson picks a branch by the exact stored
 * type, and mapToJson and listToJson call it back for their elements, so the null rule for invalid
 * and undefined values also holds inside nested variant maps and lists.
 */
#include "variantjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace poshost {

namespace {

// QJsonObject::insert() removes a key whose value is undefined, so null has to take its place
// before mapToJson inserts it.
QJsonValue definedOrNull(const QJsonValue &value) {
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

template <typename Map> QJsonObject mapToJson(const Map &map) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), variantToJson(it.value()));
    return object;
}

QJsonArray listToJson(const QVariantList &list) {
    QJsonArray array;
    for (const QVariant &item : list)
        array.append(variantToJson(item));
    return array;
}

// A document that holds neither an object nor an array, such as a default-constructed one, becomes
// null.
QJsonValue documentToJson(const QJsonDocument &document) {
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonValue variantToJson(const QVariant &value) {
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);

    const int type = value.userType();
    if (type == QMetaType::QJsonValue)
        return definedOrNull(value.toJsonValue());
    if (type == QMetaType::QJsonObject)
        return value.toJsonObject();
    if (type == QMetaType::QJsonArray)
        return value.toJsonArray();
    if (type == QMetaType::QJsonDocument)
        return documentToJson(value.toJsonDocument());
    if (type == QMetaType::QVariantMap)
        return mapToJson(value.toMap());
    if (type == QMetaType::QVariantHash)
        return mapToJson(value.toHash());
    // toList() also converts a QStringList, so both types share one path.
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return listToJson(value.toList());

    // Scalars as JSON has them; other types (dates, byte arrays) as their text.
    return definedOrNull(QJsonValue::fromVariant(value));
}

} // namespace poshost
